# Debian packages the project needs, and an idempotent installer for them.
# Sourced by scripts/run and scripts/test.

# To build and run the program: compiler, Qt, libcurl and OpenSSL (which the network module
# links for its TLS warm-up), libxml2, ICU, fontconfig (read ahead of Qt), the fonts the
# window needs (Liberation Sans places U+0301 above its letter; Noto gives the Japanese texts and
# the loudspeaker sign), Qt's own translations (its context menus and dialog buttons
# in Japanese), SQLite, libzip and OpenSSL's libcrypto for the Anki export, and espeak-ng
# with its voices, which speaks a word with its stress.
BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config ca-certificates
    qt6-base-dev libgl-dev libegl-dev libxkbcommon-dev
    libcurl4-openssl-dev libssl-dev libxml2-dev libicu-dev libfontconfig-dev
    libsqlite3-dev libzip-dev
    fonts-liberation2 fonts-noto-cjk fonts-noto-color-emoji xdg-utils qt6-translations-l10n
    espeak-ng espeak-ng-data
)

# Only for the tests: GoogleTest, Google Benchmark, the in-process HTTPS server, X11
# tools (xmodmap and xset set up the test display's keyboard), Xlib (to close the window
# as a window manager would, and to own the clipboard without answering) and XFixes (to
# read the pointer's image) for the end-to-end tests, clang for the fuzz targets, and the
# validators and Debian tools the packaging tests use. weston, xwayland and Qt's Wayland
# plug-in make the Wayland session in which the program must still choose XWayland.
TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev openssl
    xvfb xauth x11-utils x11-xserver-utils xdotool xclip imagemagick util-linux iproute2
    clang libclang-rt-14-dev valgrind libx11-dev libxfixes-dev
    weston xwayland qt6-wayland
    desktop-file-utils appstream dpkg-dev python3 clang-tidy
    at-spi2-core python3-pyatspi dbus-daemon
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "error: installing packages needs root or sudo" >&2
        return 1
    fi
}

# Installs whichever of the named packages are missing, and says which.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    echo "Installing missing packages: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
