#!/usr/bin/env bash
# Builds the Debian package from a release build of its own and checks its control
# fields, its dependencies and its contents.
set -euo pipefail
src="$1" build="$2" version="$3" generator="$4" cxx="$5"
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

cmake -S "$src" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DLIRVANTO_SANITIZE=OFF \
    -DLIRVANTO_BENCH=OFF -DLIRVANTO_FUZZ=OFF >/dev/null
cmake --build "$build" --parallel 6 >/dev/null
arch="$(dpkg --print-architecture)"
deb="$build/lirvanto_${version}_${arch}.deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || fail "cpack made no $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lirvanto ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = education ] || fail "Section is '$(field Section)'"

# Depends, one package name a line.
depends="$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//; /^$/d')"
has_dep() { grep -qx "$1" <<<"$depends"; }
# libcurl4 comes with the network module and libzip4 and libsqlite3-0 with the Anki
# module, which dpkg-shlibdeps reads as well.
for pkg in fonts-liberation2 fonts-noto-cjk qt6-translations-l10n libqt6widgets6 libc6 libcurl4 \
    libzip4 libsqlite3-0; do
    has_dep "$pkg" || fail "Depends lacks $pkg: $(field Depends)"
done
# Speech is optional: espeak-ng is recommended, never a dependency.
recommends="$(field Recommends | tr ',' '\n' | sed 's/^ *//; s/ .*//; /^$/d')"
for pkg in espeak-ng espeak-ng-data; do
    grep -qx "$pkg" <<<"$recommends" || fail "Recommends lacks $pkg: $(field Recommends)"
    ! has_dep "$pkg" || fail "Depends names $pkg, which the program runs without"
done
if grep -Eq '^lib(asan|ubsan|tsan)' <<<"$depends"; then
    fail "Depends names a sanitizer runtime: $(field Depends)"
fi

root="$build/deb-contents"
rm -rf "$root"
dpkg-deb -x "$deb" "$root"
[ "$(ls "$root")" = usr ] || fail "the package installs outside /usr: $(ls "$root")"
check_file_list "$root/usr" "$src"

# Every library the program and its modules link comes from a package that Depends
# names: the computed dependencies cover them all.
bin="$root/usr/bin/lirvanto"
module="$root/usr/lib/lirvanto/liblirvanto-net.so"
anki_module="$root/usr/lib/lirvanto/liblirvanto-anki.so"
owner_of() {
    local p
    for p in "$1" "$(readlink -f "$1")" "/usr$1" "/usr$(readlink -f "$1")"; do
        dpkg-query -S "$p" 2>/dev/null | sed -n '1s/:.*//p' | grep . && return 0
    done
    return 1
}
for elf in "$bin" "$module" "$anki_module"; do
    linked="$(ldd "$elf")"
    while read -r soname; do
        # "NAME => PATH", or the dynamic loader's own "PATH (ADDRESS)".
        path="$(awk -v s="$soname" '($1 == s && $2 == "=>") { print $3; exit }
            substr($1, length($1) - length(s)) == "/" s { print $1; exit }' <<<"$linked")"
        [ -n "$path" ] && [ "$path" != "not" ] || fail "$soname does not resolve on this system"
        owner="$(owner_of "$path")" || fail "no package owns $path"
        has_dep "$owner" || fail "$soname comes from $owner, which Depends lacks: $(field Depends)"
    done < <(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done

if readelf -S "$bin" | grep -q '\.symtab'; then fail "the packaged program is not stripped"; fi
check_module_loads "$bin" "$module"
check_anki_export "$bin"
mode_owner="$(dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/lirvanto" { print $1, $2 }')"
[ "$mode_owner" = "-rwxr-xr-x root/root" ] || fail "usr/bin/lirvanto is '$mode_owner'"
echo "package $(basename "$deb") OK; Depends: $(field Depends)"
