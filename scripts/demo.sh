#!/usr/bin/env bash
# Starts the gateway simulator on 127.0.0.1 and zuvelo from a demo program folder that points at
# it, so the program can be tried without a gateway account. Ends the simulator with the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="${ZUVELO_BUILD_DIR:-$top/build}/bin"
demo="${ZUVELO_BUILD_DIR:-$top/build}/demo"
port="${ZUVELO_DEMO_PORT:-18443}"

mkdir -p "$demo"
cp -f "$bin/zuvelo-sms" "$demo/"
rm -rf "$demo/lng" && cp -r "$bin/lng" "$demo/"
# Written once: afterwards the program's own settings file keeps what the user changed.
if [ ! -f "$demo/zuvelo" ] && [ ! -f "$demo/zuvelo.ini" ]; then
    # heslole holds the password through rotatetext: "heslo123" -> "urfyb678".
    printf '%s\r\n' '[setup]' 'jmenole=zuvelo' 'heslole=urfyb678' 'noveverzechb=0' \
        '[gateway]' "url=https://127.0.0.1:$port" "cafile=$top/tests/data/sim/ca.pem" \
        '[update]' "url=https://127.0.0.1:$port" "cafile=$top/tests/data/sim/ca.pem" \
        > "$demo/zuvelo.ini"
fi

"$bin/gateway-sim" --port "$port" --scenario "$top/tools/demo/scenario.txt" > "$demo/gateway-sim.out" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    grep -q '^listening on' "$demo/gateway-sim.out" 2>/dev/null && break
    kill -0 "$sim" 2>/dev/null || { cat "$demo/gateway-sim.out" >&2; exit 1; }
    sleep 0.1
done
echo "Demo gateway on https://127.0.0.1:$port (login zuvelo, password heslo123); program folder $demo"
"$demo/zuvelo-sms" "$@" &
app=$!
# Ending the demo ends the program the normal way (it keeps its settings), then the simulator.
trap 'kill "$app" 2>/dev/null || true' INT TERM
wait "$app" || true
wait "$app" 2>/dev/null || true
