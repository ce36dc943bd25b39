#!/usr/bin/env bash
# Builds in release mode into build-release/, runs every benchmark and prints one table: each
# figure as a ratio measured in the same run, with the benchmark's peak memory. The full output
# of each lies in build-release/bench/. Usage: scripts/bench.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-release"
"$top/scripts/setup.sh" --bench
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
benches=(bench_gateway bench_compose bench_grid bench_store bench_history bench_startup bench_picker bench_lists)
cmake --build "$build" -j "$(nproc)" --target gateway-sim "${benches[@]}"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
out="$build/bench"
mkdir -p "$out"
declare -A peak
for bench in "${benches[@]}"; do
    echo "== $bench" >&2
    /usr/bin/time -f '%M' -o "$out/$bench.rss" "$build/bin/$bench" >"$out/$bench.txt" 2>"$out/$bench.err"
    peak[$bench]=$(( $(tail -1 "$out/$bench.rss") / 1024 ))
done

# The line of a benchmark's output that holds a figure, or a note that it is missing.
line() {
    sed -E 's/\x1b\[[0-9;]*m//g; s/^ +//' "$out/$1.txt" | grep -m1 -E "$2" ||
        echo "(not printed: see $out/$1.txt)"
}
row() { printf '%-16s %-6s %s\n' "$1" "${peak[$1]} MB" "$2"; }

printf '\n%-16s %-6s %s\n' benchmark peak figure
row bench_gateway "$(line bench_gateway 'ratio sendsms/bare')"
row bench_gateway "$(line bench_gateway 'ratio journal/none')"
row bench_compose "$(line bench_compose '^window / loop')"
row bench_compose "$(line bench_compose '^recount with')"
row bench_compose "$(line bench_compose '^ratio:') (UI stall, UI-thread sends / window)"
row bench_compose "$(line bench_compose '^bulk send of 5 while')"
row bench_grid "$(line bench_grid 'first paint of outgoinggrid')"
row bench_grid "$(line bench_grid 'VmHWM at first paint')"
row bench_grid "$(line bench_grid '^ratios:')"
row bench_store "$(line bench_store '^BM_DeliverySelection .*indexed')"
row bench_store "$(line bench_store '^BM_Smsexistuje .*indexed')"
row bench_store "$(line bench_store '^BM_GridFirstPage .*indexed')"
row bench_history "$(line bench_history 'ratio export/sqlite3')"
row bench_history "$(line bench_history '^conversation search')"
row bench_startup "$(line bench_startup '^start-up')"
row bench_picker "$(line bench_picker 'ratio picker/sqlite3')"
row bench_picker "$(line bench_picker '^picker over [0-9]+ rows: (refused|held)')"
row bench_lists "$(line bench_lists '^read/refuse_100MB_sez')"
row bench_lists "$(line bench_lists '^read/refuse_100MB_txt')"
row bench_lists "$(line bench_lists '^window load of list.sez')"
row bench_lists "$(line bench_lists '^window load of list.txt')"
