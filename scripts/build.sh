#!/usr/bin/env bash
# Configures and builds into build/ (incremental when it already exists).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${ZUVELO_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
