#!/usr/bin/env bash
# A lookup through the real program: a word typed into the window and confirmed with
# Return is looked up on the (faked) primary site, shown, and logged; a second word,
# confirmed with keypad Enter, is found on the fallback site only; a third, whose page has
# two headwords of the same letters with different stresses, shows the other one below
# the accented field.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_enter_namespaces "$@"
e2e_setup

e2e_page primary Слово '<!DOCTYPE html><html><head><meta charset="utf-8"><title>слово</title></head>
<body><div class="container"><h4 class="text-uppercase"><b>сл<span class="nagolos">о</span>во</b>
<audio controls src="/audio/slovo.mp3"></audio></h4><p>Тлумачення слова.</p></div></body></html>'
e2e_page fallback мама '<html><body><h1>ма́ма</h1><p>мати, матуся</p></body></html>'
e2e_page primary замок '<!DOCTYPE html><html><head><meta charset="utf-8"><title>замок</title></head>
<body><div class="container"><div class="toggle-content"><p><b>З<span class="nagolos">А</span>МОК<sup>1</sup></b>,
-мку, <i>ч.</i> Палац.</p></div><div class="toggle-content"><p><b>ЗАМ<span class="nagolos">О</span>К<sup>2</sup></b>,
-мка, <i>ч.</i> Пристрій.</p></div></div></body></html>'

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

# lookup_logs WORD KEY ROW WHICH — replaces the word field with WORD, confirms it with KEY,
# and checks that exactly ROW (its bytes as printf writes them) was added to the log.
lookup_logs() {
    e2e_key ctrl+a BackSpace
    e2e_type "$1"
    e2e_key "$2"
    e2e_wait_for 20 grep -q "$1" "$log" 2>/dev/null || e2e_fail "no row logged for the $4 word"
    printf "$3" >>"$expected"
    cmp "$expected" "$log" || e2e_fail "the results log's bytes differ after the $4 lookup"
    sleep 0.5
}

# Second word, from the fallback site, with keypad Enter.
lookup_logs "мама" KP_Enter 'мама,ма\xCC\x81ма,1\r\n' second
plain_shot="$(e2e_screenshot one-stress.png)"

# Third word, with two stresses on its page.
lookup_logs "замок" Return 'замок,за\xCC\x81мок,1\r\n' third
other_shot="$(e2e_screenshot other-stresses.png)"

# How many rows of the line below the accented field (above the history) carry ink.
lines_ink_height() {
    convert "$1" -crop 880x42+0+392 +repage -format '%@' info: |
        sed -n 's/^[0-9]*x\([0-9]*\)+[0-9]*+[0-9]*$/\1/p'
}
plain_ink="$(lines_ink_height "$plain_shot")"
other_ink="$(lines_ink_height "$other_shot")"
[ -n "$plain_ink" ] && [ -n "$other_ink" ] || e2e_fail "cannot measure the screenshots"
# The line of other stresses adds a row of text under the accented field, and only there.
[ "$other_ink" -ge 10 ] && [ "$plain_ink" -le 2 ] ||
    e2e_fail "no line of other stresses below the accented field ($plain_ink, then $other_ink rows of ink)"
size="$(convert "$other_shot" -format '%wx%h' info:)"
[ "$size" = 880x580 ] || e2e_fail "the window is $size with the line shown"

requests="$(e2e_requests)"
want="GET /index.php?swrd=%D0%A1%D0%BB%D0%BE%D0%B2%D0%BE
GET /index.php?swrd=%D0%BC%D0%B0%D0%BC%D0%B0
GET /dict/newsum/%D0%BC%D0%B0%D0%BC%D0%B0
GET /index.php?swrd=%D0%B7%D0%B0%D0%BC%D0%BE%D0%BA"
[ "$requests" = "$want" ] || e2e_fail "unexpected requests:
$requests"

e2e_app_alive || e2e_fail "the program is gone"
echo "PASS: lookups logged byte for byte ($red red, $green light green pixels); other stresses: $other_ink rows of ink below the accented field; screenshots in ${E2E_ARTIFACTS:-$E2E_DIR}"
