#!/usr/bin/env bash
# Starts the real program under Xvfb in a throw-away program folder and saves a PNG of the main
# window (every tab with -a). Usage: screenshot.sh [output.png] [-a]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
bin="${ZUVELO_BUILD_DIR:-$top/build}/bin"
out="${1:-$top/build/zuvelo-window.png}"
all="${2:-}"

folder=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$folder"' EXIT
cp "$bin/zuvelo-sms" "$folder/"
cp -r "$bin/lng" "$folder/"
printf '[setup]\r\nlic=ano\r\nkreditchb=0\r\ndeliverychb=0\r\nincomingchb=0\r\nnoveverzechb=0\r\n' \
    > "$folder/zuvelo.ini"

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$folder/zuvelo-sms" >/dev/null 2>&1 &
pid=$!

for _ in $(seq 50); do
    window=$(DISPLAY="$display" xdotool search --onlyvisible --pid "$pid" --name zuvelo 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "${window:-}" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 1
DISPLAY="$display" import -window "$window" "$out"
echo "$out"
if [ "$all" = "-a" ]; then
    # Ctrl+Tab walks the tabs; one picture each.
    for tab in 2 3 4 5; do
        DISPLAY="$display" xdotool windowfocus "$window" key ctrl+Tab
        sleep 0.5
        DISPLAY="$display" import -window "$window" "${out%.png}-$tab.png"
        echo "${out%.png}-$tab.png"
    done
fi
kill -TERM "$pid"
wait "$pid" || true
