#!/usr/bin/env bash
# A lookup that waits for a slow site, through the real program: meanwhile the window
# redraws what another window covered and answers the desktop's pings at once; Esc ends
# the lookup without a trace; a second Return replaces it; closing the window ends the
# program at once, yet a finished lookup's row is still written.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_enter_namespaces "$@"
e2e_setup
: "${E2E_WINDOW_PROBE:?E2E_WINDOW_PROBE must name the window probe}"
: "${E2E_CLOSE_WINDOW:?E2E_CLOSE_WINDOW must name the window closer}"

e2e_page primary слово '<html><body><h4 class="text-uppercase"><b>сл<span class="nagolos">о</span>во</b></h4></body></html>'
# мама has a page with its stress, but the site takes 30 s to send it.
e2e_page primary мама '<html><body><h4 class="text-uppercase"><b>м<span class="nagolos">а</span>ма</b></h4></body></html>'
mkdir -p "$E2E_DIR/pages/delay"
echo 30000 >"$E2E_DIR/pages/delay/мама"

e2e_start_sites
e2e_start_display
e2e_start_app
log="$E2E_WORK/results_slovnyk.csv"
row_slovo=$'слово,сло\xCC\x81во,2\r'

# Lines of the log (the header's included) and waits begun at the site, so far.
rows() { grep -c ',' "$log" 2>/dev/null || true; }
waits() { grep -c '^WAIT ' "$E2E_DIR/requests.log" 2>/dev/null || true; }
rows_at_least() { [ "$(rows)" -ge "$1" ]; }
waits_above() { [ "$(waits)" -gt "$1" ]; }

# The status line: the window's bottom strip, one colour when it says nothing.
status_colours() {
    convert "$1" -gravity South -crop 0x20+0+0 +repage -format '%k' info:
}

# The slow lookup, running once its request waits at the site.
start_slow_lookup() {
    local before
    before="$(waits)"
    e2e_key ctrl+a BackSpace
    e2e_type "мама"
    e2e_key Return
    e2e_wait_for 15 waits_above "$before" || e2e_fail "the slow lookup did not reach the site"
    sleep 0.3
}

e2e_type "слово"
e2e_key Return
e2e_wait_for 20 rows_at_least 2 || e2e_fail "no row for the first lookup"

# 1. While the slow lookup runs, the window answers pings and redraws.
start_slow_lookup
for i in 1 2 3; do
    ms="$("$E2E_WINDOW_PROBE" ping "$E2E_WINDOW")" || e2e_fail "no answer to a ping during the lookup"
    [ "$ms" -le 200 ] || e2e_fail "a ping during the lookup took $ms ms"
    pings+="$ms ms "
done
before_shot="$(e2e_screenshot during-lookup.png)"
[ "$(status_colours "$before_shot")" -gt 1 ] || e2e_fail "the status line is empty during the lookup"
"$E2E_WINDOW_PROBE" cover "$E2E_WINDOW" 500 || e2e_fail "cannot cover the window"
sleep 0.5
after_shot="$(e2e_screenshot redrawn-during-lookup.png)"
magenta="$(e2e_count_colour "$after_shot" '#FF00FF')"
[ "$magenta" -eq 0 ] || e2e_fail "$magenta pixels of the covering window stayed behind"
# The text cursor may blink between the two.
differ="$(compare -metric AE -fuzz 10% "$before_shot" "$after_shot" null: 2>&1 || true)"
[ "${differ%% *}" -le 300 ] || e2e_fail "the window did not draw its widgets again ($differ pixels differ)"
red="$(e2e_count_colour "$after_shot" '#FF0000')"
[ "$red" -ge 20 ] || e2e_fail "the previous result is not shown during the lookup ($red red pixels)"

# 2. Esc ends it: the status line clears, and no dialog, row or error line follows.
e2e_key Escape
sleep 0.3
esc_shot="$(e2e_screenshot after-escape.png)"
[ "$(status_colours "$esc_shot")" -eq 1 ] || e2e_fail "the status line stayed after Esc"
red="$(e2e_count_colour "$esc_shot" '#FF0000')"
[ "$red" -ge 20 ] || e2e_fail "the previous result went after Esc ($red red pixels)"
sleep 1.5
! xdotool search --onlyvisible --name '^エラー$' >/dev/null || e2e_fail "a dialog after Esc"
[ "$(rows)" -eq 2 ] || e2e_fail "a row was logged after Esc"
! grep -q 'HTTP error' "$E2E_DIR/logs/app.stdout" || e2e_fail "Esc printed an error line"
! grep -q 'newsum' "$E2E_DIR/requests.log" || e2e_fail "Esc asked the fallback"

# 3. A second Return replaces the running lookup: one row, of the second word.
start_slow_lookup
e2e_key ctrl+a BackSpace
e2e_type "слово"
e2e_key Return
e2e_wait_for 20 rows_at_least 3 || e2e_fail "no row for the replacing lookup"
sleep 1
[ "$(rows)" -eq 3 ] || e2e_fail "more than one row after the replacing lookup"
[ "$(tail -n 1 "$log")" = "$row_slovo" ] || e2e_fail "the row is not the second word's: $(tail -n 1 "$log")"
! grep -q '^мама' "$log" || e2e_fail "the replaced lookup was logged"

# 4. Closing the window during a lookup ends the program within 0.5 s.
start_slow_lookup
start_ns="$(date +%s%N)"
"$E2E_CLOSE_WINDOW" "$E2E_WINDOW" || e2e_fail "cannot close the window"
while e2e_app_alive && [ $(($(date +%s%N) - start_ns)) -lt 5000000000 ]; do sleep 0.01; done
took_ms=$((($(date +%s%N) - start_ns) / 1000000))
! e2e_app_alive || e2e_fail "the program still runs $took_ms ms after its window was closed"
rc=0
wait "$E2E_APP_PID" || rc=$?
[ "$rc" -eq 0 ] || e2e_fail "the program ended with status $rc"
[ "$took_ms" -le 500 ] || e2e_fail "the program took $took_ms ms to end after the close"
[ "$(rows)" -eq 3 ] || e2e_fail "closing logged a row"

# 5. A lookup that has finished is logged before the program ends, even while another
# program holds the log's lock and the row waits for it.
e2e_start_app
# The lock is held on a descriptor of this script's own, so no process outlives the test.
exec {lock_fd}>>"$log"
flock "$lock_fd"
e2e_type "слово"
e2e_key Return
e2e_wait_for 15 grep -q "^GET /index.php?swrd=%D1%81" <(tail -n 1 "$E2E_DIR/requests.log") ||
    e2e_fail "the last lookup did not reach the site"
sleep 0.3
start_ns="$(date +%s%N)"
"$E2E_CLOSE_WINDOW" "$E2E_WINDOW" || e2e_fail "cannot close the window"
e2e_wait_for 15 bash -c "! kill -0 $E2E_APP_PID 2>/dev/null" || e2e_fail "the program did not end"
locked_exit_ms=$((($(date +%s%N) - start_ns) / 1000000))
exec {lock_fd}>&-
[ "$(rows)" -eq 4 ] || e2e_fail "the finished lookup's row was lost at exit"

echo "PASS: pings answered in $pings during a lookup, redrawn ($differ differing pixels), Esc and a replacing lookup left one row each, closed in $took_ms ms; with the log locked, the row was written and the program ended after $locked_exit_ms ms"
