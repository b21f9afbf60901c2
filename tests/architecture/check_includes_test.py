#!/usr/bin/env python3
"""The room check itself: a small tree that keeps to its table passes, and each kind of
breach in a copy of it fails with a line naming the breach."""

import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).with_name("check_includes.py")

TABLE = """<!-- rooms -->
| room | what | may include | outside headers |
|---|---|---|---|
| `low` | x | – | ICU |
| `high` | x | `low` | Qt |
| `.` | x | `high` | – |
<!-- /rooms -->
"""

GOOD = {
    "low/a.h": "#pragma once\n#include <unicode/uchar.h>\n",
    "low/a.cpp": '#include "low/a.h"\n#include <vector>\n',
    "high/b.h": '#pragma once\n#include <QString>\n#include "low/a.h"\n',
    "main.cpp": '#include "high/b.h"\n',
}

BREACHES = {
    "a room not allowed": ({"main.cpp": '#include "low/a.h"\n'}, "which room . may not use"),
    "a library not allowed": ({"low/a.cpp": "#include <QObject>\n"}, "of Qt"),
    "a circle between rooms": ({"low/c.cpp": '#include "high/b.h"\n'}, "a circle between rooms"),
    "a circle between files": ({"low/a.h": '#pragma once\n#include "low/d.h"\n',
                                "low/d.h": '#pragma once\n#include "low/a.h"\n'},
                               "a circle between files"),
    "a folder without a row": ({"other/e.cpp": "\n"}, "has no row"),
}


def run(files):
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp)
        (root / "docs").mkdir()
        (root / "docs" / "architecture.md").write_text(TABLE, encoding="utf-8")
        for name, text in files.items():
            path = root / "src" / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        done = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True,
                              text=True)
        return done.returncode, done.stdout


def main() -> int:
    failures = []
    code, out = run(GOOD)
    if code != 0:
        failures.append(f"the good tree failed:\n{out}")
    for name, (changes, expected) in BREACHES.items():
        code, out = run({**GOOD, **changes})
        if code != 1 or expected not in out:
            failures.append(f"{name}: exit {code}, expected a line with {expected!r}:\n{out}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
