#!/usr/bin/env bash
# A lookup through the real program: a word typed into the window and confirmed with
# Return is looked up on the (faked) primary site, shown, and logged; a second word,
# confirmed with keypad Enter, is found on the fallback site only.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_enter_namespaces "$@"
e2e_setup

e2e_page primary Слово '<!DOCTYPE html><html><head><meta charset="utf-8"><title>слово</title></head>
<body><div class="container"><h4 class="text-uppercase"><b>сл<span class="nagolos">о</span>во</b>
<audio controls src="/audio/slovo.mp3"></audio></h4><p>Тлумачення слова.</p></div></body></html>'
e2e_page fallback мама '<html><body><h1>ма́ма</h1><p>мати, матуся</p></body></html>'

e2e_start_sites
e2e_start_display
e2e_start_app
log="$E2E_WORK/results_slovnyk.csv"

e2e_type "Слово"
e2e_key Return
e2e_wait_for 20 grep -q 'Слово' "$log" 2>/dev/null || e2e_fail "no row logged after Return"
sleep 0.5  # let the window repaint before the screenshot
shot="$(e2e_screenshot screenshot.png)"

expected="$E2E_DIR/expected.csv"
printf '\xEF\xBB\xBFInput,Accented(U+0301),AccentIndex\r\nСлово,сло\xCC\x81во,2\r\n' >"$expected"
cmp "$expected" "$log" || {
    od -c "$log" | head -20 >&2
    e2e_fail "the results log's bytes differ after the first lookup"
}

# The stressed letter is drawn in pure red, the available recording's button light green.
red="$(e2e_count_colour "$shot" '#FF0000')"
green="$(e2e_count_colour "$shot" '#90EE90')"
[ "$red" -ge 20 ] || e2e_fail "no red letter in the screenshot ($red red pixels)"
[ "$green" -ge 500 ] || e2e_fail "no light green button in the screenshot ($green pixels)"

# Second word, from the fallback site, with keypad Enter.
e2e_key ctrl+a BackSpace
e2e_type "мама"
e2e_key KP_Enter
e2e_wait_for 20 grep -q 'мама' "$log" 2>/dev/null || e2e_fail "no row logged after keypad Enter"
printf 'мама,ма\xCC\x81ма,1\r\n' >>"$expected"
cmp "$expected" "$log" || e2e_fail "the results log's bytes differ after the second lookup"

requests="$(e2e_requests)"
want="GET /index.php?swrd=%D0%A1%D0%BB%D0%BE%D0%B2%D0%BE
GET /index.php?swrd=%D0%BC%D0%B0%D0%BC%D0%B0
GET /dict/newsum/%D0%BC%D0%B0%D0%BC%D0%B0"
[ "$requests" = "$want" ] || e2e_fail "unexpected requests:
$requests"

e2e_app_alive || e2e_fail "the program is gone"
echo "PASS: lookups logged byte for byte ($red red, $green light green pixels); screenshot in ${E2E_ARTIFACTS:-$E2E_DIR}"
