#!/usr/bin/env bash
# Start-up with no session bus: the program connects to the bus ahead of Qt's
# accessibility bridge, and the bridge takes that attempt's outcome, so D-Bus tries to
# start a bus (with dbus-launch, from PATH) once, not twice. The window then works as
# ever.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_enter_namespaces "$@"
e2e_setup

# A dbus-launch that only notes that it was asked.
attempts="$E2E_DIR/dbus-launch-attempts"
mkdir -p "$E2E_DIR/bin"
cat >"$E2E_DIR/bin/dbus-launch" <<EOF
#!/bin/sh
echo "\$*" >>"$attempts"
exit 1
EOF
chmod +x "$E2E_DIR/bin/dbus-launch"
export PATH="$E2E_DIR/bin:$PATH"
unset DBUS_SESSION_BUS_ADDRESS

e2e_start_display
e2e_start_app
# Texts set all over the window, the word field's among them.
e2e_type "слово"
sleep 0.5
e2e_app_alive || e2e_fail "the program ended"

# Without a machine id D-Bus starts no bus at all.
if [ -s /var/lib/dbus/machine-id ] || [ -s /etc/machine-id ]; then
    count="$(wc -l <"$attempts" 2>/dev/null || echo 0)"
    [ "$count" -eq 1 ] || e2e_fail "dbus-launch was asked $count times, not once"
fi
echo "PASS: the window started and took a word; dbus-launch asked ${count:-not at all (no machine id)}"
