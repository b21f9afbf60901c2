#!/usr/bin/env bash
# A clipboard owner that never answers must not freeze the window. Another X client
# takes the clipboard and leaves every request unanswered; with the monitor on, the
# program asks it once (and waits out Qt's time-out), then leaves it alone: the toggle
# answers a key press at once. Turning the monitor off and on asks once more, and a new
# owner (xclip) is read again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_enter_namespaces "$@"
e2e_setup
e2e_require xclip compare
: "${E2E_SILENT_OWNER:?E2E_SILENT_OWNER must name the silent clipboard owner}"

# How long Qt's X11 clipboard waits for an owner's answer (fixed inside Qt).
QT_CLIPBOARD_TIMEOUT=5
# How soon the toggle must show a key press.
REACTION_LIMIT=1.5

e2e_start_display
e2e_start_app

"$E2E_SILENT_OWNER" "$E2E_DIR/owner.ready" >"$E2E_DIR/owner.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait_for 5 test -e "$E2E_DIR/owner.ready" || e2e_fail "the silent owner did not take the clipboard"

# How many requests the silent owner has received.
requests() { grep -c '^request' "$E2E_DIR/owner.log" || true; }
requests_at_least() { [ "$(requests)" -ge "$1" ]; }
snapshot() {
    import -window "$E2E_WINDOW" "$E2E_DIR/now.png" || e2e_fail "cannot take a screenshot"
    echo "$E2E_DIR/now.png"
}
window_changed_from() {
    local diff
    diff="$(compare -metric AE "$1" "$(snapshot)" null: 2>&1 || true)"
    awk -v d="$diff" 'BEGIN { exit !(d + 0 > 50) }'
}
# key_reaction KEY — presses KEY and prints the seconds until the window changed.
key_reaction() {
    local before="$E2E_DIR/before.png" start
    cp "$(snapshot)" "$before"
    start=$EPOCHREALTIME
    e2e_key "$1"
    e2e_wait_for 20 window_changed_from "$before" || e2e_fail "the window never answered $1"
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f\n", b - a }'
}
within_limit() { awk -v t="$1" -v limit="$REACTION_LIMIT" 'BEGIN { exit !(t <= limit) }'; }

# --- The monitor asks the silent owner once.
e2e_key Tab Tab  # to the clipboard toggle
reaction="$(key_reaction space)"
within_limit "$reaction" || e2e_fail "turning the monitor on took ${reaction} s"
e2e_wait_for 5 requests_at_least 1 || e2e_fail "the monitor never asked the clipboard owner"
asked="$(requests)"
# Long enough for the first read to time out and for several polls after it.
sleep $((QT_CLIPBOARD_TIMEOUT + 3))
[ "$(requests)" -eq "$asked" ] ||
    e2e_fail "the monitor kept asking the silent owner ($(requests) requests)"

# --- The window answers: the toggle turns the monitor off at once.
off_reaction="$(key_reaction space)"
e2e_log "the toggle answered in ${off_reaction} s"
within_limit "$off_reaction" ||
    e2e_fail "the toggle took ${off_reaction} s to answer (limit ${REACTION_LIMIT} s)"
e2e_screenshot silent_owner_off.png >/dev/null

# --- Off and on again: asked once more, then left alone again.
reaction="$(key_reaction space)"
within_limit "$reaction" || e2e_fail "turning the monitor on again took ${reaction} s"
e2e_wait_for 5 requests_at_least $((asked + 1)) || e2e_fail "turning on did not ask the owner again"
asked="$(requests)"
sleep $((QT_CLIPBOARD_TIMEOUT + 3))
[ "$(requests)" -eq "$asked" ] || e2e_fail "the monitor kept asking after turning on ($(requests))"

# --- A new owner: the monitor reads it and fills the word field.
before="$E2E_DIR/monitor_on.png"
cp "$(snapshot)" "$before"
printf '%s' 'слово' >"$E2E_DIR/offer.txt"
xclip -quiet -selection clipboard -i "$E2E_DIR/offer.txt" >>"$E2E_DIR/logs/xclip.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait_for 5 window_changed_from "$before" || e2e_fail "the monitor did not read the new owner"
e2e_screenshot silent_owner_replaced.png >/dev/null

e2e_app_alive || e2e_fail "the program is gone"
echo "PASS: a silent clipboard owner is asked once; the toggle answered in ${off_reaction} s"
