#!/usr/bin/env python3
"""Holds src/ to the room table in docs/architecture.md.

Every folder under src/ is a room. A file may include, with "…", only headers of its own
room and of the rooms (or single headers) its row allows; it may include an outside
library's headers only where the row names that library; and neither the rooms nor the
files may include each other in a circle. Prints each breach and exits 1 if there is any.

Usage: check_includes.py [ROOT]   (ROOT: the source tree, by default this file's ../..)
"""

import re
import sys
from pathlib import Path

# How each outside library's headers are recognised in an #include <…>.
LIBRARY_HEADERS = {
    "ICU": re.compile(r"^unicode/"),
    "libxml2": re.compile(r"^libxml/"),
    "libcurl": re.compile(r"^curl/"),
    "OpenSSL": re.compile(r"^openssl/"),
    "dl": re.compile(r"^dlfcn\.h$"),
    "Qt": re.compile(r"^(Q[A-Za-z]+|Qt[A-Za-z]+/.*|q[a-z]+\.h)$"),
    "Windows": re.compile(r"^(windows|shellapi|objbase|shlobj|io|fcntl_win)\.h$", re.I),
    "fontconfig": re.compile(r"^fontconfig/"),
    "SQLite": re.compile(r"^sqlite3\.h$"),
    "libzip": re.compile(r"^zip\.h$"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".mm"}


def read_table(doc: Path):
    text = doc.read_text(encoding="utf-8")
    match = re.search(r"<!-- rooms.*?-->(.*?)<!-- /rooms -->", text, re.S)
    if not match:
        sys.exit(f"{doc}: no room table between <!-- rooms --> and <!-- /rooms -->")
    rooms = {}
    for line in match.group(1).splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 4 or not cells[0].startswith("`"):
            continue
        room = cells[0].strip("`")
        allowed = set(re.findall(r"`([^`]+)`", cells[2]))
        libraries = {c.strip() for c in cells[3].split(",") if c.strip() not in ("", "–", "-")}
        unknown = libraries - LIBRARY_HEADERS.keys()
        if unknown:
            sys.exit(f"{doc}: room {room} names unknown libraries {sorted(unknown)}")
        rooms[room] = (allowed, libraries)
    return rooms


def room_of(path: Path, src: Path) -> str:
    parent = path.parent.relative_to(src).as_posix()
    return parent if parent else "."


def find_cycle(graph):
    """One circle in `graph` (node -> set of nodes) as a list, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main() -> int:
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]
    src = root / "src"
    rooms = read_table(root / "docs" / "architecture.md")
    errors = []
    room_graph = {}
    file_graph = {}

    files = sorted(p for p in src.rglob("*") if p.suffix in SOURCE_SUFFIXES)
    for path in files:
        rel = path.relative_to(src).as_posix()
        room = room_of(path, src)
        if room not in rooms:
            errors.append(f"src/{rel}: its room {room} has no row in docs/architecture.md")
            continue
        allowed, libraries = rooms[room]
        for kind, header in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if kind == "<":
                for library, pattern in LIBRARY_HEADERS.items():
                    if pattern.search(header) and library not in libraries:
                        errors.append(f"src/{rel}: includes <{header}> of {library}, "
                                      f"which room {room} may not use")
                continue
            target = src / header
            if not target.exists():
                errors.append(f'src/{rel}: includes "{header}", which is not under src/')
                continue
            file_graph.setdefault(rel, set()).add(header)
            target_room = room_of(target, src)
            if target_room == room:
                continue
            room_graph.setdefault(room, set()).add(target_room)
            if target_room not in allowed and header not in allowed:
                errors.append(f'src/{rel}: includes "{header}" of room {target_room}, '
                              f"which room {room} may not use")

    for name, graph in (("rooms", room_graph), ("files", file_graph)):
        cycle = find_cycle(graph)
        if cycle:
            errors.append(f"a circle between {name}: " + " -> ".join(cycle))

    for error in errors:
        print(error)
    if errors:
        print(f"{len(errors)} breach(es) of the room table in docs/architecture.md")
        return 1
    print(f"{len(files)} files in {len(rooms)} rooms keep to docs/architecture.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
