#!/usr/bin/env bash
# Builds the core suites (unit and gateway) and the simulator with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs them; any report fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${ZUVELO_ASAN_DIR:-$top/build-asan}"
"$top/scripts/setup.sh" --tests
# Unoptimised with line tables only: the instrumented build takes a fraction of the time, and
# the suites are short either way.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" \
    "-DZUVELO_SANITIZE=address;undefined" >/dev/null
mapfile -t suites < <(cd "$top/tests/unit" && ls ./*_test.cpp | sed 's|^\./|unit_|; s|\.cpp$||')
cmake --build "$build" -j "$(nproc)" --target gateway-sim "${suites[@]}"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
# The ODBC drivers stay loaded to the end, so that a leak of theirs is reported under their
# own name (and suppressed there) rather than as an unknown module.
mkdir -p "$build/odbc"
sed '/^\[/a DontDLClose=1' /etc/odbcinst.ini >"$build/odbc/odbcinst.ini"
export ODBCSYSINI="$build/odbc"
for suite in "${suites[@]}"; do
    echo "== $suite"
    options=$ASAN_OPTIONS
    # Suites that reach the ODBC drivers unwind fully at every allocation, so that a leak's
    # stack names the driver it comes from (the fast unwinder stops inside it).
    [[ $suite == unit_history_* ]] && options+=":fast_unwind_on_malloc=0"
    ASAN_OPTIONS=$options "$build/bin/$suite" --gtest_brief=1
done
