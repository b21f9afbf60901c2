#!/usr/bin/env bash
# The wait cursor through the real program: while a lookup waits for a site that never
# answers, the pointer over the window is the wait cursor; when the lookup has failed, the
# error dialog and the window have the ordinary pointer back.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_enter_namespaces "$@"
e2e_setup
e2e_require mkfifo
: "${E2E_CURSOR_IMAGE:?E2E_CURSOR_IMAGE must name the cursor reader}"

# Both sites: a server that completes the TLS handshake, reads the request and never
# answers. Its input is a FIFO this script holds open, so it never sees an end of input.
mkfifo "$E2E_DIR/stall.in"
exec {stall_in}<>"$E2E_DIR/stall.in"
openssl s_server -accept 127.0.0.1:443 -naccept 1 -cert "$E2E_DIR/tls/server.pem" \
    -key "$E2E_DIR/tls/server.key" <"$E2E_DIR/stall.in" >"$E2E_DIR/logs/stall.log" 2>&1 &
stall_pid=$!
E2E_PIDS+=("$stall_pid")
e2e_wait_for 10 grep -q ACCEPT "$E2E_DIR/logs/stall.log" || e2e_fail "the stalling server did not start"

e2e_start_display
e2e_start_app
# The pointer rests on the window, away from its widgets.
xdotool mousemove --window "$E2E_WINDOW" 440 500
sleep 0.3
ordinary="$("$E2E_CURSOR_IMAGE")" || e2e_fail "cannot read the cursor"

e2e_type "слово"
e2e_key Return
e2e_wait_for 15 grep -q 'GET /index.php' "$E2E_DIR/logs/stall.log" ||
    e2e_fail "the lookup did not reach the stalling site"
sleep 0.3
busy="$("$E2E_CURSOR_IMAGE")" || e2e_fail "cannot read the cursor"
[ "$busy" != "$ordinary" ] || e2e_fail "the cursor did not change while the lookup ran ($busy)"

# The site goes away: both requests fail at once, and the error dialog opens.
kill "$stall_pid"
e2e_wait_for 15 xdotool search --onlyvisible --name '^エラー$' >/dev/null ||
    e2e_fail "no error dialog after the failed lookup"
sleep 0.3
at_dialog="$("$E2E_CURSOR_IMAGE")" || e2e_fail "cannot read the cursor"
[ "$at_dialog" = "$ordinary" ] ||
    e2e_fail "the wait cursor stayed while the error dialog was open ($at_dialog, not $ordinary)"

e2e_app_alive || e2e_fail "the program is gone"
echo "PASS: the wait cursor ($busy) while the lookup ran, the ordinary one ($ordinary) after"
