#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz into build-fuzz/ (clang, -DZUVELO_FUZZ=ON) and, for
# each target, first replays the inputs kept in its corpus as crash-* (faults found before, each
# a finding until fixed), then fuzzes for SECONDS on a copy of the rest of its corpus. Prints one
# table and exits non-zero when any target found anything; new inputs are kept under
# build-fuzz/runs/<target>/artifacts.
# Usage: scripts/fuzz.sh SECONDS [target...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
seconds="${1:?usage: scripts/fuzz.sh SECONDS [target...]}"
shift
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "SECONDS must be a whole number: $seconds" >&2; exit 2; }

# Each target and the longest input worth trying: a few times the largest real file.
declare -A max_len=(
    [settings]=16384 [connection]=8192 [gateway_reply]=65536 [gateway_text]=4096
    [language]=32768 [layout]=16384 [sez]=65536 [recipient_text]=65536 [update]=16384
)
targets=(settings connection gateway_reply gateway_text language layout sez recipient_text update)
if [ $# -gt 0 ]; then
    targets=("$@")
fi
for target in "${targets[@]}"; do
    [ -n "${max_len[$target]:-}" ] || { echo "unknown target: $target" >&2; exit 2; }
done

"$top/scripts/setup.sh" --fuzz
if ! command -v clang++ >/dev/null ||
    ! clang++ -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null \
        <<<'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }'; then
    echo "Fuzzing needs clang with libFuzzer: install the packages clang and libclang-rt-14-dev." >&2
    exit 1
fi

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZUVELO_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_targets

# Undefined behaviour ends a run like a crash does, so the input is kept; so does a leak.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1"
# Targets that need a file write it once per input: on tmpfs that costs nothing, where a disk
# would make the settings file's synced write the whole run.
scratch_parent=/dev/shm
[ -d "$scratch_parent" ] && [ -w "$scratch_parent" ] || scratch_parent="$build"
scratch=$(mktemp -d "$scratch_parent/zuvelo-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

runs="$build/runs"
rows=()
found=0
for target in "${targets[@]}"; do
    binary="$build/bin/${target}_fuzz"
    run="$runs/$target"
    rm -rf "$run"
    mkdir -p "$run/corpus" "$run/artifacts" "$run/replay"
    # -malloc_limit_mb: no single allocation may exceed the largest input by far.
    limits=(-rss_limit_mb=2048 -malloc_limit_mb=64 -timeout=10)
    echo "== $target (${seconds}s)"

    findings=()
    for input in "$top/tests/fuzz/corpus/$target"/crash-*; do
        [ -e "$input" ] || continue
        name=$(basename "$input")
        if ! TMPDIR="$scratch" "$binary" "${limits[@]}" "$input" >"$run/replay/$name.log" 2>&1; then
            findings+=("$name")
            grep -m 1 -E 'invariant does not hold|runtime error: |ERROR: ' \
                "$run/replay/$name.log" | sed "s/^/    $name: /" || true
        fi
    done

    # A copy, so that what the fuzzer adds never reaches the committed corpus.
    find "$top/tests/fuzz/corpus/$target" -type f ! -name 'crash-*' \
        -exec cp {} "$run/corpus/" \;
    # The format's keywords, where it has some, so the fuzzer need not guess them.
    dict=()
    [ -f "$top/tests/fuzz/$target.dict" ] && dict=(-dict="$top/tests/fuzz/$target.dict")
    status=0
    TMPDIR="$scratch" "$binary" "${limits[@]}" \
        -max_total_time="$seconds" -max_len="${max_len[$target]}" \
        -print_final_stats=1 -artifact_prefix="$run/artifacts/" "${dict[@]}" \
        "$run/corpus" >"$run/log" 2>&1 || status=$?
    rm -rf "${scratch:?}"/*
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log" | tail -n 1)
    while IFS= read -r artifact; do
        findings+=("$(basename "$artifact")")
    done < <(find "$run/artifacts" -type f \
        \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \))
    if [ "$status" -ne 0 ]; then
        grep -m 1 -E 'invariant does not hold|runtime error: |ERROR: ' "$run/log" |
            sed 's/^/    /' || true
        # A run that ended badly without writing an input is a finding all the same.
        [ -n "$(ls -A "$run/artifacts")" ] || findings+=("exit $status, see $run/log")
    fi

    result="${#findings[@]}"
    if [ "${#findings[@]}" -gt 0 ]; then
        found=1
        result+=" (${findings[*]})"
    fi
    rows+=("$(printf '%-16s %12s   %s' "$target" "${executions:-?}" "$result")")
done

echo
printf '%-16s %12s   %s\n' target executions findings
printf '%s\n' "${rows[@]}"
if [ "$found" -ne 0 ]; then
    echo "Replayed faults are tests/fuzz/corpus/<target>/crash-*; new inputs are in" \
        "$runs/<target>/artifacts, each run's output in $runs/<target>/log." >&2
    exit 1
fi
