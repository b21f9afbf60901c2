#!/usr/bin/env bash
# Speech through the real program: a fake espeak-ng first on PATH records its arguments.
# After a lookup of замок, Ctrl+P says the dictionary's stress (за́мок) and a click on the
# other stress's link says that one (замо́к), each as the voice's phonemes in one argument.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_enter_namespaces "$@"
e2e_setup
e2e_require convert

e2e_page primary замок '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<div class="toggle-content"><p><b>З<span class="nagolos">А</span>МОК<sup>1</sup></b>, -мку.</p></div>
<div class="toggle-content"><p><b>ЗАМ<span class="nagolos">О</span>К<sup>2</sup></b>, -мка.</p></div></body></html>'

said="$E2E_DIR/said"
mkdir -p "$E2E_DIR/bin" "$said"
cat >"$E2E_DIR/bin/espeak-ng" <<SCRIPT
#!/bin/sh
run=\$(mktemp -d "$said/run.XXXXXX") || exit 1
printf '%s\n' "\$#" "\$@" >"\$run/args"
: >"\$run/done"
SCRIPT
chmod 755 "$E2E_DIR/bin/espeak-ng"
export PATH="$E2E_DIR/bin:$PATH"
export LSAN_OPTIONS="suppressions=$E2E_SOURCE_DIR/lsan_suppressions.txt"

e2e_start_sites
e2e_start_display
e2e_start_app

e2e_type "замок"
e2e_key Return
e2e_wait_for 20 grep -q 'замок' "$E2E_WORK/results_slovnyk.csv" 2>/dev/null ||
    e2e_fail "no row logged for замок"

# The arguments of the only run so far, which must be `-v uk [[PHONEMES]]`.
expect_said() {
    local count="$1" phonemes="$2"
    e2e_wait_for 10 bash -c "[ \$(ls '$said'/*/done 2>/dev/null | wc -l) -ge $count ]" ||
        e2e_fail "espeak-ng was run $(ls "$said" | wc -l) times, not $count"
    local run args
    run="$(ls -t "$said" | head -n 1)"
    mapfile -t args <"$said/$run/args"
    [ "${args[*]}" = "3 -v uk [[$phonemes]]" ] ||
        e2e_fail "espeak-ng got: ${args[*]:1} (wanted -v uk [[$phonemes]])"
}

# Ctrl+P while the word field has the keyboard.
sleep 0.5 # the search for espeak-ng runs once the window is shown
e2e_key ctrl+p
expect_said 1 "z'amok"

# The other stress stands as a link, drawn in the link colour on the line below the
# accented field: clicking its middle says it.
sleep 0.5
shot="$(e2e_screenshot speech_links.png)"
box="$(convert "$shot" -alpha off -fuzz 25% -fill black +opaque '#0000FF' -fill white -opaque '#0000FF' \
    -format '%@' info:)"
[[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || e2e_fail "no link on the screen ($box)"
w="${BASH_REMATCH[1]}" h="${BASH_REMATCH[2]}" x="${BASH_REMATCH[3]}" y="${BASH_REMATCH[4]}"
[ "$w" -ge 20 ] && [ "$h" -ge 5 ] || e2e_fail "the link is too small ($box)"
sleep 0.2
xdotool mousemove --window "$E2E_WINDOW" $((x + w / 2)) $((y + h / 2)) click 1
expect_said 2 "zam'ok"

"$E2E_CLOSE_WINDOW" "$E2E_WINDOW" || e2e_fail "cannot ask the window to close"
e2e_wait_for 10 bash -c "! kill -0 $E2E_APP_PID 2>/dev/null" ||
    e2e_fail "the program still runs after its window was closed"
rc=0
wait "$E2E_APP_PID" || rc=$?
[ "$rc" -eq 0 ] || e2e_fail "the program ended with status $rc"
if grep -E 'Sanitizer|runtime error|terminate called' "$E2E_DIR/logs/app.stderr"; then
    e2e_fail "the program reported a fault on its way out"
fi
echo "PASS: Ctrl+P and the other stress's link handed espeak-ng the dictionary's stress"
