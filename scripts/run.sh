#!/usr/bin/env bash
# Installs what is missing, builds and starts zuvelo. Arguments go to the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
exec "${ZUVELO_BUILD_DIR:-$top/build}/bin/zuvelo-sms" "$@"
