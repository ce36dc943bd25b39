#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages zuvelo needs to build, run and test; installs only what
# is missing, so a second run costs nothing. Works as root or through sudo.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-odbc
    unixodbc unixodbc-dev tdsodbc libsqliteodbc libsqlite3-dev
    libcurl4-openssl-dev libssl-dev openssl ca-certificates qt6-translations-l10n
    libcpp-httplib-dev
)
if [ "${1:-}" = "--tests" ]; then
    packages+=(libgtest-dev libgmock-dev googletest libbenchmark-dev clang-format sqlite3
               xvfb xauth xdotool x11-apps imagemagick trayer
               dpkg-dev desktop-file-utils appstream)
fi
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-14-dev)
fi
if [ "${1:-}" = "--bench" ]; then
    packages+=(libgtest-dev libgmock-dev googletest libbenchmark-dev sqlite3 time)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
