#!/usr/bin/env bash
# Builds the worker-related suites with ThreadSanitizer into build-tsan/ and runs them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-tsan"
"$top/scripts/setup.sh" --tests
# Lightly optimised with line tables only: quicker to build, still quick enough to run.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" -DZUVELO_SANITIZE=thread >/dev/null
suites=(gui_tracking_test gui_credit_test gui_soak_test gui_frame_test gui_compose_test
        gui_update_test gui_recipient_files_test unit_recipient_files_test
        unit_gateway_incoming_test
        unit_gateway_delivery_test)
cmake --build "$build" -j "$(nproc)" --target gateway-sim "${suites[@]}"
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$top/tests/tsan.supp"
for suite in "${suites[@]}"; do
    echo "== $suite"
    "$build/bin/$suite"
done
