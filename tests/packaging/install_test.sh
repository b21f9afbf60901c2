#!/usr/bin/env bash
# `cmake --install` into a DESTDIR puts exactly the expected files into the
# GNUInstallDirs places under /usr, with the program executable; the program finds its
# network module, installed and in the build tree alike.
set -euo pipefail
build="$1" src="$2" destdir="$3"
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

rm -rf "$destdir"
DESTDIR="$destdir" cmake --install "$build" --prefix /usr >/dev/null

[ "$(find "$destdir" -mindepth 1 -maxdepth 1)" = "$destdir/usr" ] ||
    fail "the install wrote outside its prefix: $(find "$destdir" -mindepth 1 -maxdepth 1)"
check_file_list "$destdir/usr" "$src"
[ -x "$destdir/usr/bin/lirvanto" ] || fail "usr/bin/lirvanto is not executable"
cmp -s "$src/packaging/linux/io.github.lirvanto.Lirvanto.desktop" \
    "$destdir/usr/share/applications/io.github.lirvanto.Lirvanto.desktop" ||
    fail "the installed desktop entry is not the one in packaging/linux"
grep -q '^\.TH LIRVANTO 1 .*Lirvanto [0-9]' "$destdir/usr/share/man/man1/lirvanto.1" ||
    fail "the manual page did not get its version"
check_module_loads "$destdir/usr/bin/lirvanto" "$destdir/usr/lib/lirvanto/liblirvanto-net.so"
check_module_loads "$build/lirvanto" "$build/liblirvanto-net.so"
check_anki_export "$destdir/usr/bin/lirvanto"
check_anki_export "$build/lirvanto"
echo "install layout OK"
