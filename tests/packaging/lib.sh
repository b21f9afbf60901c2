# Shared by the install and package tests: what an installed Lirvanto consists of.

# Prints, sorted, every file an install under a prefix must hold, relative to the
# prefix: the program, its network module, the desktop entry, the metainfo, each icon the source tree
# has, the manual page, and the licence and README in the doc folder.
expected_files() {
    local src="$1" id=io.github.lirvanto.Lirvanto dir
    {
        echo bin/lirvanto
        echo lib/lirvanto/liblirvanto-anki.so
        echo lib/lirvanto/liblirvanto-net.so
        echo "share/applications/$id.desktop"
        echo "share/metainfo/$id.metainfo.xml"
        echo "share/icons/hicolor/scalable/apps/$id.svg"
        for dir in "$src"/packaging/icons/hicolor/*/; do
            echo "share/icons/hicolor/$(basename "$dir")/apps/$id.png"
        done
        echo share/man/man1/lirvanto.1
        echo share/doc/lirvanto/copyright
        echo share/doc/lirvanto/README.md
    } | LC_ALL=C sort
}

# Compares the files found under a root with the expected list; prints the difference.
check_file_list() {
    local root="$1" src="$2" actual
    actual="$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)"
    if ! diff -u <(expected_files "$src") <(printf '%s\n' "$actual"); then
        echo "FAIL: installed files differ from the expected list (- expected, + found)" >&2
        return 1
    fi
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# check_module_loads PROGRAM MODULE: PROGRAM, started without a display, maps the network
# module from MODULE once its window is up, as it prepares the first lookup.
check_module_loads() {
    local program="$1" module="$2" work pid found=0
    program="$(readlink -f "$program")"
    module="$(readlink -f "$module")"
    work="$(mktemp -d)"
    (cd "$work" && QT_QPA_PLATFORM=offscreen exec "$program" >"$work/out" 2>&1) &
    pid=$!
    for _ in $(seq 200); do
        if grep -qF "$module" "/proc/$pid/maps" 2>/dev/null; then
            found=1
            break
        fi
        sleep 0.05
    done
    # The Anki export's libraries wait for an export.
    local anki_mapped=0
    if grep -qE 'liblirvanto-anki|libzip|libsqlite3' "/proc/$pid/maps" 2>/dev/null; then
        anki_mapped=1
    fi
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ "$anki_mapped" = 1 ]; then
        rm -rf "$work"
        fail "$program mapped the Anki export's libraries without an export"
    fi
    if [ "$found" = 0 ]; then
        cat "$work/out" >&2
        rm -rf "$work"
        fail "$program did not load $module"
    fi
    rm -rf "$work"
}

# check_anki_export PROGRAM: PROGRAM --export-anki, without a display, finds its Anki
# module and writes the deck of a one-row log.
check_anki_export() {
    local program work rc=0
    program="$(readlink -f "$1")"
    work="$(mktemp -d)"
    printf '\xef\xbb\xbfInput,Accented(U+0301),AccentIndex\r\nслово,сло\xcc\x81во,2\r\n' \
        >"$work/results_slovnyk.csv"
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$program" --export-anki deck.apkg \
        >"$work/out" 2>&1) || rc=$?
    if [ "$rc" != 0 ] || [ ! -s "$work/deck.apkg" ]; then
        cat "$work/out" >&2
        rm -rf "$work"
        fail "$program --export-anki failed ($rc)"
    fi
    rm -rf "$work"
}
