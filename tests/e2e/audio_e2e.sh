#!/usr/bin/env bash
# Pronunciation through the real program. After a lookup that found a recording, the
# button hands the downloaded file to the player (a fake xdg-open first on PATH) and the
# window closes normally. After a lookup whose recording never arrives, closing the window
# during the download ends the program at once, cleanly.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_enter_namespaces "$@"
e2e_setup
e2e_require stat cmp mkfifo
: "${E2E_CLOSE_WINDOW:?E2E_CLOSE_WINDOW must name the window closer}"

recording="$E2E_DIR/slovo.mp3"
printf 'ID3\x04\x00\x00\x00\x00\x00\x00' >"$recording"
head -c 4096 /dev/urandom >>"$recording"
e2e_static audio/slovo.mp3 "$recording"
e2e_page primary slovo '<html><body><h4 class="text-uppercase"><b>сл<span class="nagolos">о</span>во</b>
<audio controls src="/audio/slovo.mp3"></audio></h4></body></html>'
e2e_page primary pole '<html><body><h4 class="text-uppercase"><b>п<span class="nagolos">о</span>ле</b>
<audio controls src="https://slovnyk.ua:8443/stalled.mp3"></audio></h4></body></html>'

# The player: records its arguments and keeps a copy of the file it was given.
players="$E2E_DIR/players"
mkdir -p "$E2E_DIR/bin" "$players"
cat >"$E2E_DIR/bin/xdg-open" <<SCRIPT
#!/bin/sh
run=\$(mktemp -d "$players/run.XXXXXX") || exit 1
printf '%s\n' "\$#" "\$@" >"\$run/args"
cp "\$1" "\$run/copy"
: >"\$run/done"
SCRIPT
chmod 755 "$E2E_DIR/bin/xdg-open"
export PATH="$E2E_DIR/bin:$PATH"
# The first run ends normally, so the sanitizer build checks for leaks; those of system
# libraries are not the program's.
export LSAN_OPTIONS="suppressions=$E2E_SOURCE_DIR/lsan_suppressions.txt"

# A recording server that completes the TLS handshake, reads the request and never
# answers. Its input is a FIFO this script holds open, so it never sees an end of input.
mkfifo "$E2E_DIR/stall.in"
exec {stall_in}<>"$E2E_DIR/stall.in"
openssl s_server -accept 127.0.0.1:8443 -naccept 1 -cert "$E2E_DIR/tls/server.pem" \
    -key "$E2E_DIR/tls/server.key" <"$E2E_DIR/stall.in" >"$E2E_DIR/logs/stall.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait_for 10 grep -q ACCEPT "$E2E_DIR/logs/stall.log" || e2e_fail "the stalling server did not start"

e2e_start_sites
e2e_start_display

# Clicks the light green pronunciation button, found in a screenshot of the window.
press_audio_button() {
    sleep 0.5 # let the window repaint first
    local shot box w h x y
    shot="$(e2e_screenshot "$1")"
    box="$(convert "$shot" -alpha off -fill black +opaque '#90EE90' -fill white -opaque '#90EE90' \
        -format '%@' info:)"
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || e2e_fail "no light green button ($box)"
    w="${BASH_REMATCH[1]}" h="${BASH_REMATCH[2]}" x="${BASH_REMATCH[3]}" y="${BASH_REMATCH[4]}"
    [ "$w" -ge 40 ] && [ "$h" -ge 10 ] || e2e_fail "the light green area is too small ($box)"
    xdotool mousemove --window "$E2E_WINDOW" $((x + w / 2)) $((y + h / 2)) click 1
}

look_up() {
    e2e_type "$1"
    e2e_key Return
    e2e_wait_for 20 grep -q "^$1," "$E2E_WORK/results_slovnyk.csv" 2>/dev/null ||
        e2e_fail "no row logged for $1"
}

# Closes the window and waits up to `seconds` for the program to end; fails unless it
# ended with status 0 and without a sanitizer report.
close_and_expect_clean_exit() {
    "$E2E_CLOSE_WINDOW" "$E2E_WINDOW" || e2e_fail "cannot ask the window to close"
    e2e_wait_for "$1" bash -c "! kill -0 $E2E_APP_PID 2>/dev/null" ||
        e2e_fail "the program still runs $1 s after its window was closed"
    local rc=0
    wait "$E2E_APP_PID" || rc=$?
    [ "$rc" -eq 0 ] || e2e_fail "the program ended with status $rc"
    if grep -E 'Sanitizer|runtime error|terminate called' "$E2E_DIR/logs/app.stderr"; then
        e2e_fail "the program reported a fault on its way out"
    fi
}

# --- 1. The recording reaches the player. ---
e2e_start_app
look_up slovo
press_audio_button audio_available.png
e2e_wait_for 20 bash -c "ls '$players'/*/done >/dev/null 2>&1" || e2e_fail "the player was not started"
run="$(dirname "$(ls "$players"/*/done)")"
mapfile -t args <"$run/args"
[ "${args[0]}" = 1 ] || e2e_fail "the player got ${args[0]} arguments: ${args[*]:1}"
file="${args[1]}"
tmp="${TMPDIR:-/tmp}"
[ "$(dirname "$file")" = "${tmp%/}" ] || e2e_fail "the file is not in $tmp: $file"
[[ "$file" == *.mp3 ]] || e2e_fail "the file's name does not end in .mp3: $file"
[ "$(stat -c %a "$file")" = 600 ] || e2e_fail "the file's mode is $(stat -c %a "$file")"
cmp "$recording" "$run/copy" || e2e_fail "the player did not get the recording byte for byte"
e2e_requests | grep -qx 'GET /audio/slovo.mp3' || e2e_fail "the recording was not requested"

# The player was detached: nothing of it is left as a child of the program.
sleep 0.5
for stat_file in /proc/[0-9]*/stat; do
    line="$(cat "$stat_file" 2>/dev/null)" || continue
    read -r state ppid _ <<<"${line##*) }"
    [ "$ppid" != "$E2E_APP_PID" ] || e2e_fail "the program has a child left (state $state)"
done

close_and_expect_clean_exit 10

# --- 2. Closing the window while the recording is still downloading. ---
e2e_start_app
look_up pole
press_audio_button audio_stalled.png
e2e_wait_for 20 grep -q 'GET /stalled.mp3' "$E2E_DIR/logs/stall.log" ||
    e2e_fail "the stalled recording was not requested"
# The download would give up after its 10 s time-out; the program must not wait for it.
close_and_expect_clean_exit 5
[ "$(ls "$players" | wc -l)" -eq 1 ] || e2e_fail "a player was started for the stalled recording"

echo "PASS: the recording reached the player; the program ended at once with a download under way"
