#!/usr/bin/env bash
# The keyboard after a click, and the history: a click on "取得" leaves the keyboard with
# the word field and its word selected, so the next word typed and confirmed with Return
# is looked up exactly as typed; after three lookups the history lists them newest first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_enter_namespaces "$@"
e2e_setup

e2e_page primary слово '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<h4 class="text-uppercase"><b>сл<span class="nagolos">о</span>во</b>
<audio controls src="/audio/slovo.mp3"></audio></h4></body></html>'
e2e_page primary замок '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<div class="toggle-content"><p><b>З<span class="nagolos">А</span>МОК<sup>1</sup></b>, -мку.</p></div>
<div class="toggle-content"><p><b>ЗАМ<span class="nagolos">О</span>К<sup>2</sup></b>, -мка.</p></div></body></html>'
e2e_page primary руки '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<h4 class="text-uppercase"><b>РУК<span class="nagolos">А</span></b>, -и, <i>ж.</i></h4></body></html>'

e2e_start_sites
e2e_start_display
e2e_start_app
log="$E2E_WORK/results_slovnyk.csv"

# Where "取得" stands in the window: right of the word field in the first row.
fetch_x=440
fetch_y=24
e2e_type "слово"
xdotool mousemove --window "$E2E_WINDOW" "$fetch_x" "$fetch_y" click 1
e2e_wait_for 20 grep -q 'слово' "$log" 2>/dev/null || e2e_fail "no row logged after the click on 取得"

# Typed straight after the click, without touching the field first.
e2e_type "замок"
e2e_key Return
e2e_wait_for 20 grep -q 'замок' "$log" 2>/dev/null || e2e_fail "no row logged for the typed word"
e2e_type "руки"
e2e_key Return
e2e_wait_for 20 grep -q 'руки' "$log" 2>/dev/null || e2e_fail "no row logged for the third word"

requests="$(e2e_requests)"
want="GET /index.php?swrd=%D1%81%D0%BB%D0%BE%D0%B2%D0%BE
GET /index.php?swrd=%D0%B7%D0%B0%D0%BC%D0%BE%D0%BA
GET /index.php?swrd=%D1%80%D1%83%D0%BA%D0%B8"
[ "$requests" = "$want" ] || e2e_fail "the sites were asked for other words:
$requests"
expected="$E2E_DIR/expected.csv"
printf '\xEF\xBB\xBFInput,Accented(U+0301),AccentIndex\r\nслово,сло\xCC\x81во,2\r\nзамок,за\xCC\x81мок,1\r\nруки,рука\xCC\x81,3\r\n' >"$expected"
cmp "$expected" "$log" || e2e_fail "the results log's bytes differ"

sleep 0.5  # let the window repaint before the screenshot
shot="$(e2e_screenshot history.png)"
size="$(convert "$shot" -format '%wx%h' info:)"
[ "$size" = 880x580 ] || e2e_fail "the window is $size with the history filled"
red="$(e2e_count_colour "$shot" '#FF0000')"
[ "$red" -ge 20 ] || e2e_fail "no red letter in the screenshot ($red red pixels)"
# The history's three rows: ink inside the list, which starts below the line under the
# accented field and the history's heading, over about three rows of text.
rows_ink="$(convert "$shot" -crop 560x86+160+459 +repage -format '%@' info: |
    sed -n 's/^[0-9]*x\([0-9]*\)+[0-9]*+[0-9]*$/\1/p')"
[ -n "$rows_ink" ] && [ "$rows_ink" -ge 50 ] && [ "$rows_ink" -le 90 ] ||
    e2e_fail "not three rows of history in the screenshot (${rows_ink:-no} rows of ink)"

e2e_app_alive || e2e_fail "the program is gone"
echo "PASS: the word typed after a click was looked up as typed; $rows_ink rows of history ink; history in ${E2E_ARTIFACTS:-$E2E_DIR}/history.png"
