#!/usr/bin/env bash
# Installs what is missing, builds and starts zuvelo. Arguments go to the program; with --demo
# first, the program runs against the gateway simulator on 127.0.0.1 (no gateway account needed).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
if [ "${1:-}" = "--demo" ]; then
    shift
    exec "$top/scripts/demo.sh" "$@"
fi
exec "${ZUVELO_BUILD_DIR:-$top/build}/bin/zuvelo-sms" "$@"
