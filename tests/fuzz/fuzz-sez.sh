#!/usr/bin/env bash
# Builds the recipient list file reader with libFuzzer and runs it for a bounded time.
# Usage: tests/fuzz/fuzz-sez.sh [seconds=60]   (needs clang and libclang-rt-14-dev)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out="${ZUVELO_FUZZ_DIR:-$top/build-fuzz}"
seconds="${1:-60}"
mkdir -p "$out/corpus"
qt_flags=$(pkg-config --cflags --libs Qt6Core)
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
    -I"$top/src" "$top/tests/fuzz/sez_fuzz.cpp" "$top/src/recipients/SezFile.cpp" \
    $qt_flags -o "$out/sez_fuzz"
# A few well-formed records to start from.
printf '\x01\x00\x00\x00\x05\x00\x00\x00Jan =' >"$out/corpus/one"
printf '\x00\x00\x00\x00\xff\xff\xff\xff\x01\x00\x00\x00\xff\xff\xff\x7f' >"$out/corpus/odd"
# No allocation may exceed the largest input by much: -malloc_limit_mb stops one that does.
"$out/sez_fuzz" -max_total_time="$seconds" -max_len=65536 -malloc_limit_mb=16 \
    -rss_limit_mb=1024 "$out/corpus"
