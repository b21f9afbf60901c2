#!/usr/bin/env bash
# The window over AT-SPI, as a screen reader reads it: after a lookup the stressed-word
# view's description names the stressed letter, and the status line's changes are
# announced.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_enter_namespaces "$@"
e2e_setup
e2e_require dbus-daemon
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
    echo "SKIP: no AT-SPI (python3-pyatspi, at-spi2-core)"
    exit "$E2E_SKIP"
fi

e2e_page primary слово '<html><body><h4 class="text-uppercase"><b>сл<span class="nagolos">о</span>во</b></h4></body></html>'
e2e_start_sites
e2e_start_display

# A session bus of its own, with the accessibility bus on it.
bus="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)"
export DBUS_SESSION_BUS_ADDRESS="${bus%%$'\n'*}"
E2E_PIDS+=("${bus##*$'\n'}")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_DIR/logs/atspi.log" 2>&1 &
E2E_PIDS+=($!)
sleep 0.5
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
e2e_start_app

probe_out="$E2E_DIR/logs/probe.out"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi_probe.py" "アクセント：3 文字目の о" \
    "slovnyk.ua に問い合わせ中" "出典：slovnyk.ua" >"$probe_out" 2>&1 &
probe=$!
E2E_PIDS+=("$probe")
e2e_wait_for 20 grep -q '^ready' "$probe_out" || e2e_fail "the probe did not find the window: $(cat "$probe_out")"
xdotool windowfocus --sync "$E2E_WINDOW"
e2e_type "слово"
e2e_key Return
wait "$probe" || e2e_fail "not read over AT-SPI: $(cat "$probe_out")"
e2e_app_alive || e2e_fail "the program is gone"
echo "PASS: $(tr '\n' ';' <"$probe_out")"
