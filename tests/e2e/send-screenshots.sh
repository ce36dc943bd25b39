#!/usr/bin/env bash
# Starts the gateway simulator and the real program under Xvfb, types a message into the sms tab,
# clicks "poslat sms" as a user would (xdotool), checks that the simulator received it and saves
# screenshots of the sms tab and the history tab. Usage: send-screenshots.sh [output-folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
bin="${ZUVELO_BUILD_DIR:-$top/build}/bin"
out="${1:-$top/build/screenshots}"
mkdir -p "$out"

folder=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$folder"; }
trap cleanup EXIT

"$bin/gateway-sim" --port 0 > "$folder/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^listening on' "$folder/sim.out" && break; sleep 0.1; done
port=$(sed -n 's/^listening on //p' "$folder/sim.out")
[ -n "$port" ] || { echo "the simulator did not start" >&2; exit 1; }

cp "$bin/zuvelo-sms" "$folder/" && cp -r "$bin/lng" "$folder/"
printf '%s\r\n' '[setup]' 'lic=ano' 'kreditchb=1' 'deliverychb=0' 'incomingchb=0' 'noveverzechb=0' \
    'jmenole=zuvelo' 'heslole=urfyb678' '[gateway]' "url=https://127.0.0.1:$port" \
    "cafile=$top/tests/data/sim/ca.pem" > "$folder/zuvelo.ini"

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
export DISPLAY="$display"
QT_QPA_PLATFORM=xcb "$folder/zuvelo-sms" >/dev/null 2>&1 &
pids+=($!)
app=$!

window=
for _ in $(seq 50); do
    window=$(xdotool search --onlyvisible --pid "$app" --name zuvelo 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 1

# The sms tab without bulk mode: the number field, the message text and the send button.
xdotool mousemove --window "$window" 200 69 click 1
xdotool type --delay 30 '777123456'
xdotool mousemove --window "$window" 200 175 click 1
xdotool type --delay 20 'Dobry den, zakazka je hotova.'
xdotool mousemove --window "$window" 55 427 click 1
sleep 2
import -window "$window" "$out/sms-tab.png"
xdotool windowfocus "$window" key ctrl+Tab
sleep 1
import -window "$window" "$out/history-tab.png"

sent=$(curl -s --cacert "$top/tests/data/sim/ca.pem" "https://127.0.0.1:$port/admin/sent")
echo "$sent" | grep -q '"recipient":"777123456"' || { echo "the simulator got no message: $sent" >&2; exit 1; }
echo "sent; screenshots in $out"
kill -TERM "$app"; wait "$app" || true
