#!/usr/bin/env bash
# The clipboard buttons of the real program against a real X11 clipboard, with xclip as
# the other program: the monitor picks up what xclip offers without looking it up, the
# paste button takes its first word and looks it up (stress marks dropped, and read from
# text offered only as a text/plain variant), and xclip reads back what the copy button
# put there. The buttons are reached with Tab and pressed with Space, as from the
# keyboard.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_enter_namespaces "$@"
e2e_setup
e2e_require xclip compare

e2e_page primary Слово '<html><body><h4 class="text-uppercase"><b>сл<span class="nagolos">о</span>во</b>
<audio controls src="/audio/slovo.mp3"></audio></h4></body></html>'
e2e_page primary Мама '<html><body><h4 class="text-uppercase"><b>м<span class="nagolos">а</span>ма</b></h4></body></html>'

e2e_start_sites
e2e_start_display
e2e_start_app
log="$E2E_WORK/results_slovnyk.csv"

# offer_clipboard TEXT [TARGET] — xclip offers TEXT on the clipboard (as UTF8_STRING, or
# only as TARGET) until another program takes the clipboard over.
offer_clipboard() {
    local target="${2:-UTF8_STRING}"
    printf '%s' "$1" >"$E2E_DIR/offer.txt"
    xclip -quiet -selection clipboard -t "$target" -i "$E2E_DIR/offer.txt" \
        >>"$E2E_DIR/logs/xclip.log" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait_for 5 clipboard_is "$1" "$target" || e2e_fail "xclip did not take the clipboard"
}
# clipboard_is TEXT [TARGET]
clipboard_is() {
    [ "$(xclip -o -selection clipboard -t "${2:-UTF8_STRING}" 2>/dev/null)" = "$1" ]
}
# The window now, kept out of the artifacts folder.
snapshot() {
    import -window "$E2E_WINDOW" "$E2E_DIR/now.png" || e2e_fail "cannot take a screenshot"
    echo "$E2E_DIR/now.png"
}
green_pixels() {
    e2e_count_colour "$(snapshot)" '#90EE90'
}
green_at_least() { [ "$(green_pixels)" -ge "$1" ]; }
green_at_most() { [ "$(green_pixels)" -le "$1" ]; }
# True once the window looks different from screenshot $1 in more than a few pixels.
window_changed_from() {
    local diff
    diff="$(compare -metric AE "$1" "$(snapshot)" null: 2>&1 || true)"
    awk -v d="$diff" 'BEGIN { exit !(d + 0 > 50) }'
}
has_row() { grep -q -x -F "$1"$'\r' "$log" 2>/dev/null; }

# --- Monitor: picks the word up, starts no lookup.
[ "$(green_pixels)" -lt 100 ] || e2e_fail "light green before anything was switched on"
e2e_key Tab Tab space  # the clipboard toggle
e2e_wait_for 5 green_at_least 500 || e2e_fail "the toggle did not turn light green"
monitor_on="$E2E_DIR/monitor_on.png"
cp "$(snapshot)" "$monitor_on"

# As printed in a textbook: the stress mark stays with its word and is dropped.
offer_clipboard $'«Сло\xCC\x81во» — це\nдругий рядок'
e2e_wait_for 10 window_changed_from "$monitor_on" ||
    e2e_fail "the monitor did not fill the word field"
sleep 2  # a few more polls
[ -z "$(e2e_requests)" ] || e2e_fail "the monitor started a lookup: $(e2e_requests)"
e2e_screenshot monitor.png >/dev/null

# What the monitor put into the word field is what Return looks up.
e2e_key Return
e2e_wait_for 20 has_row "Слово,сло"$'\xCC\x81'"во,2" || e2e_fail "no row for the monitor's word"

# Off again: only the pronunciation button (a recording was found) stays light green.
with_audio="$(green_pixels)"
e2e_key space
e2e_wait_for 5 green_at_most $((with_audio - 500)) ||
    e2e_fail "the toggle kept its light green ($with_audio pixels before)"

# --- Paste: the first word of what xclip offers, looked up at once; offered only as
# a text/plain variant that Qt does not read by itself, and with a grave stress mark.
offer_clipboard $'  Ма\xCC\x80ма, тато\nінше' 'text/plain;charset=UTF-8'
e2e_key Tab space  # the paste button
e2e_wait_for 20 has_row "Мама,ма"$'\xCC\x81'"ма,1" || e2e_fail "no row for the pasted word"
grep -q -x -F 'GET /index.php?swrd=%D0%9C%D0%B0%D0%BC%D0%B0' <(e2e_requests) ||
    e2e_fail "the pasted word was not requested: $(e2e_requests)"

# --- Copy: xclip reads the accented form from the program, and again later.
e2e_key Tab space  # the copy button
accented=$'ма\xCC\x81ма'
e2e_wait_for 5 clipboard_is "$accented" || e2e_fail "xclip did not read the accented form back"
sleep 1
clipboard_is "$accented" || e2e_fail "the copied text did not stay on the clipboard"
xclip -o -selection clipboard >"$E2E_DIR/copied.txt"
printf '%s' "$accented" | cmp - "$E2E_DIR/copied.txt" || e2e_fail "the copied bytes differ"
e2e_screenshot clipboard.png >/dev/null

e2e_app_alive || e2e_fail "the program is gone"
[ ! -s "$E2E_DIR/logs/app.stderr" ] || ! grep -q 'failed' "$E2E_DIR/logs/app.stderr" ||
    e2e_fail "a handler failed: $(cat "$E2E_DIR/logs/app.stderr")"
echo "PASS: monitor, paste and copy over the X11 clipboard; screenshots in ${E2E_ARTIFACTS:-$E2E_DIR}"
