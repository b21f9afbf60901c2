"""Reads the running window over AT-SPI, as a screen reader does: waits for the
stressed-word view's description to name the stressed letter, and for the status line to
announce a change of its text. Prints what it found; exits 1 when something is missing.

Usage: atspi_probe.py DESCRIPTION STATUS_PREFIX... (the lookup is started by the caller
once this prints "ready")."""
import sys
import time

import pyatspi
from gi.repository import GLib

want_description = sys.argv[1]
status_prefixes = sys.argv[2:]
announced = []


def on_name_changed(event):
    try:
        name = event.source.name or ""
    except Exception:  # the source may be gone already
        return
    announced.append(name)


def find_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and "lirvanto" in (app.name or "").lower():
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        context.iteration(False)
        time.sleep(0.01)


pyatspi.Registry.registerEventListener(on_name_changed, "object:property-change:accessible-name")
app = None
for _ in range(100):
    app = find_app()
    if app is not None:
        break
    pump(0.1)
if app is None:
    print("no application named lirvanto on the accessibility bus")
    sys.exit(1)
print("ready", flush=True)

deadline = time.monotonic() + 20
description_seen = ""
while time.monotonic() < deadline:
    pump(0.2)
    for node in walk(app):
        if node.name == "カラー表示（ナゴロス）" and node.description:
            description_seen = node.description
    status_seen = [n for n in announced if any(n.startswith(p) for p in status_prefixes)]
    if description_seen == want_description and status_seen:
        print("description:", description_seen)
        print("announced:", " | ".join(status_seen))
        sys.exit(0)
print("description:", description_seen or "(none)")
print("announced:", " | ".join(announced) or "(nothing)")
sys.exit(1)
