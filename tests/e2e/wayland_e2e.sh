#!/usr/bin/env bash
# On a Wayland desktop with XWayland the program runs as an X client, where the
# clipboard monitor may read the clipboard while other windows have the focus: under
# weston's headless back end with XWayland, its window appears on the XWayland display.
# A QT_QPA_PLATFORM the user set stands: with "wayland" the program is a Wayland client
# and has no X window. (XWayland here has no input devices that xdotool could drive, so
# the buttons are not pressed.)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_enter_namespaces "$@"
e2e_setup
e2e_require weston Xwayland

# Starts weston with XWayland and sets WAYLAND_DISPLAY and DISPLAY as a Wayland session
# does. XWayland itself starts when the first X client connects.
start_wayland_session() {
    mkdir -p -m 1777 /tmp/.X11-unix
    weston --backend=headless-backend.so --xwayland --socket=wayland-e2e --idle-time=0 \
        --log="$E2E_DIR/logs/weston.log" >"$E2E_DIR/logs/weston.out" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait_for 15 grep -qs 'xserver listening on display' "$E2E_DIR/logs/weston.log" ||
        e2e_fail "weston did not start XWayland"
    export WAYLAND_DISPLAY=wayland-e2e
    DISPLAY="$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' \
        "$E2E_DIR/logs/weston.log" | head -n 1)"
    export DISPLAY
    e2e_log "weston on $WAYLAND_DISPLAY, XWayland on $DISPLAY"
    unset QT_QPA_PLATFORM XDG_SESSION_TYPE
}

# start_program NAME [VAR=VALUE...] — the program with its logs under NAME.
start_program() {
    local name="$1"
    shift
    (cd "$E2E_WORK" && exec env "$@" "$E2E_APP") \
        >"$E2E_DIR/logs/$name.stdout" 2>"$E2E_DIR/logs/$name.stderr" &
    E2E_APP_PID=$!
    E2E_PIDS+=("$E2E_APP_PID")
}
x_window() { xdotool search --onlyvisible --name '^Ukrainian Lirvanto' 2>/dev/null | head -n 1; }

start_wayland_session

# --- The user's own choice first: a Wayland client, no X window.
start_program wayland QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client
e2e_wait_for 15 grep -q 'xdg_toplevel' "$E2E_DIR/logs/wayland.stderr" ||
    e2e_fail "with QT_QPA_PLATFORM=wayland the program made no Wayland window"
sleep 1
[ -z "$(x_window)" ] || e2e_fail "with QT_QPA_PLATFORM=wayland the program made an X window"
e2e_app_alive || e2e_fail "the program did not run on Wayland"
kill "$E2E_APP_PID"
wait "$E2E_APP_PID" 2>/dev/null || true

# --- Left to itself: an X client of XWayland.
start_program app
E2E_WINDOW="$(timeout 30 xdotool search --sync --onlyvisible --name '^Ukrainian Lirvanto')" ||
    e2e_fail "the program's window did not appear on the XWayland display"
E2E_WINDOW="${E2E_WINDOW%%$'\n'*}"
e2e_log "window $E2E_WINDOW on $DISPLAY"

e2e_screenshot wayland.png >/dev/null
e2e_app_alive || e2e_fail "the program is gone"
echo "PASS: under weston with XWayland the program is an X client unless told otherwise"
