#!/usr/bin/env bash
# The display going away while a lookup waits for a slow site, 20 times: each time the
# program ends on its own, with Qt's status 1 and no crash or sanitizer report, and the
# row of the lookup that had finished before is in the log.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_enter_namespaces "$@"
e2e_setup

e2e_page primary слово '<html><body><h4 class="text-uppercase"><b>сл<span class="nagolos">о</span>во</b></h4></body></html>'
e2e_page primary мама '<html><body><h4 class="text-uppercase"><b>м<span class="nagolos">а</span>ма</b></h4></body></html>'
mkdir -p "$E2E_DIR/pages/delay"
echo 30000 >"$E2E_DIR/pages/delay/мама"
e2e_start_sites
log="$E2E_WORK/results_slovnyk.csv"

rows() { grep -c ',' "$log" 2>/dev/null || true; }
rows_at_least() { [ "$(rows)" -ge "$1" ]; }
waits() { grep -c '^WAIT ' "$E2E_DIR/requests.log" 2>/dev/null || true; }
waits_above() { [ "$(waits)" -gt "$1" ]; }

runs=20
for run in $(seq "$runs"); do
    first=${#E2E_PIDS[@]}
    e2e_start_display
    xvfb_pid="${E2E_PIDS[$first]}"
    e2e_start_app
    expected=$(($(rows) + 1))
    [ "$run" -gt 1 ] || expected=2  # the header comes with the first row
    e2e_type "слово"
    e2e_key Return
    e2e_wait_for 20 rows_at_least "$expected" || e2e_fail "run $run: no row for the lookup"
    before="$(waits)"
    e2e_key ctrl+a BackSpace
    e2e_type "мама"
    e2e_key Return
    e2e_wait_for 15 waits_above "$before" || e2e_fail "run $run: the slow lookup did not reach the site"

    kill -KILL "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    rm -f /tmp/.X0-lock /tmp/.X11-unix/X0
    e2e_wait_for 10 bash -c "! kill -0 $E2E_APP_PID 2>/dev/null" ||
        e2e_fail "run $run: the program still runs 10 s after its display went"
    rc=0
    wait "$E2E_APP_PID" || rc=$?
    [ "$rc" -eq 1 ] || e2e_fail "run $run: the program ended with status $rc"
    if grep -Eq 'AddressSanitizer|LeakSanitizer|runtime error|Segmentation|Aborted' \
        "$E2E_DIR/logs/app.stderr"; then
        e2e_fail "run $run: the program crashed as it ended"
    fi
    [ "$(rows)" -eq "$expected" ] || e2e_fail "run $run: $(rows) lines in the log, not $expected"
    ! grep -q '^мама' "$log" || e2e_fail "run $run: the unfinished lookup was logged"
done
echo "PASS: $runs lost displays during a lookup, each ended with status 1 and kept its row"
