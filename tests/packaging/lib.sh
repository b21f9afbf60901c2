# Shared by the install and package tests: what an installed Lirvanto consists of.

# Prints, sorted, every file an install under a prefix must hold, relative to the
# prefix: the program, the desktop entry, the metainfo, each icon the source tree
# has, the manual page, and the licence and README in the doc folder.
expected_files() {
    local src="$1" id=io.github.lirvanto.Lirvanto dir
    {
        echo bin/lirvanto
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
