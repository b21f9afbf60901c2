# Shared by the end-to-end tests: the real, unmodified program under Xvfb, inside private
# network and mount namespaces where slovnyk.ua and slovnyk.me lead to a local fake HTTPS
# server and the system CA store trusts nothing but a test CA made for the run.
#
# A test script:
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#   e2e_enter_namespaces "$@"     # re-runs the script inside the namespaces, or skips
#   e2e_setup                     # loopback, host names, certificates, CA store, folders
#   e2e_page primary слово "<html>...</html>"
#   e2e_start_sites
#   e2e_start_display
#   e2e_start_app
#   e2e_type "слово"; e2e_key Return
#   e2e_wait_for 15 test -s "$E2E_WORK/results_slovnyk.csv"
#
# Set by CTest: E2E_APP (the program), E2E_FAKE_SITES (the fake server), E2E_ARTIFACTS
# (a folder that outlives the run: screenshots go there).
#
# Inside the namespaces /tmp is a private tmpfs: the display's socket and lock, the
# program's temporary files and everything of the run live there and vanish with it.
# Everything started here is stopped by its process id when the script exits.

E2E_SKIP=77
E2E_PIDS=()

# No session bus, and none to be started: with the address unset, libdbus forks to start
# one, and in the sanitizer build that child can spin forever on the allocator's lock the
# fork copied, with the window waiting for it. A test of that start unsets it again.
export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/lirvanto-e2e-no-session-bus"

source "$(dirname "${BASH_SOURCE[0]}")/keymap.sh"

e2e_log() { echo "e2e: $*" >&2; }

e2e_fail() {
    echo "FAIL: $*" >&2
    e2e_failure_screenshot
    e2e_dump_logs
    exit 1
}

# The logs of the run and the requests the fake sites received, after a failure.
e2e_dump_logs() {
    local f
    for f in "${E2E_DIR:-/nonexistent}"/logs/* "${E2E_DIR:-/nonexistent}/requests.log"; do
        [ -s "$f" ] || continue
        echo "----- $(basename "$f")" >&2
        tail -n 40 "$f" >&2
    done
}

# The whole screen as it was when the test failed (the window and any dialog over it),
# kept with the artifacts; best effort, as the display may be the thing that failed.
e2e_failure_screenshot() {
    [ -n "${DISPLAY:-}" ] && [ -n "${E2E_ARTIFACTS_DIR:-}" ] || return 0
    if timeout 10 import -window root "$E2E_ARTIFACTS_DIR/failure.png" 2>/dev/null; then
        echo "The screen at the failure: $E2E_ARTIFACTS/failure.png" >&2
    fi
}

# Re-runs the calling script inside new network and mount namespaces: directly as root,
# with a user namespace otherwise. Skips only when the system cannot make them at all.
e2e_enter_namespaces() {
    if [ -n "${E2E_IN_NAMESPACES:-}" ]; then
        return 0
    fi
    local cmd
    if [ "$(id -u)" -eq 0 ]; then
        cmd=(unshare --net --mount)
    else
        cmd=(unshare -r --net --mount)
    fi
    if ! "${cmd[@]}" true 2>/dev/null; then
        echo "SKIP: network and mount namespaces are not available here (${cmd[*]})"
        exit "$E2E_SKIP"
    fi
    : "${E2E_APP:?E2E_APP must name the program}"
    : "${E2E_FAKE_SITES:?E2E_FAKE_SITES must name the fake server}"
    E2E_IN_NAMESPACES=1 exec "${cmd[@]}" -- bash "$0" "$@"
}

e2e_require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || e2e_fail "missing tool: $tool (see scripts/lib/packages.sh)"
    done
}

# A CA and a server certificate for both sites' names.
e2e_make_certificates() {
    local d="$E2E_DIR/tls"
    mkdir -p "$d"
    local ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
    openssl req -x509 "${ec[@]}" -keyout "$d/ca.key" -out "$d/ca.pem" -days 2 \
        -subj '/CN=Lirvanto E2E Test CA' -addext basicConstraints=critical,CA:TRUE \
        -addext keyUsage=critical,keyCertSign,cRLSign >/dev/null 2>&1 ||
        e2e_fail "cannot make the test CA"
    openssl req "${ec[@]}" -keyout "$d/server.key" -out "$d/server.csr" \
        -subj '/CN=slovnyk.ua' >/dev/null 2>&1 || e2e_fail "cannot make the server key"
    printf 'subjectAltName=DNS:slovnyk.ua,DNS:slovnyk.me\n' >"$d/server.ext"
    openssl x509 -req -in "$d/server.csr" -CA "$d/ca.pem" -CAkey "$d/ca.key" \
        -CAcreateserial -days 2 -extfile "$d/server.ext" -out "$d/server.pem" >/dev/null 2>&1 ||
        e2e_fail "cannot sign the server certificate"
    E2E_CA="$d/ca.pem"
}

# e2e_reachable PATH — PATH, or for one under /tmp the route to it through the old /tmp.
e2e_reachable() {
    case "$1" in
        /tmp/*) echo "$E2E_OLD_TMP/${1#/tmp/}" ;;
        *) echo "$1" ;;
    esac
}

e2e_setup() {
    set -euo pipefail
    e2e_require ip mount openssl Xvfb xdpyinfo xmodmap xset xdotool import convert
    [ -n "${E2E_IN_NAMESPACES:-}" ] || e2e_fail "e2e_enter_namespaces first"

    # Kept reachable through a descriptor: the tmpfs below may hide it otherwise.
    if [ -n "${E2E_ARTIFACTS:-}" ]; then
        mkdir -p "$E2E_ARTIFACTS"
        exec {E2E_ARTIFACTS_FD}<"$E2E_ARTIFACTS"
        E2E_ARTIFACTS_DIR="/proc/$$/fd/$E2E_ARTIFACTS_FD"
        rm -f "$E2E_ARTIFACTS_DIR/failure.png"
    fi

    # The private /tmp below hides whatever lived there, a checkout or a build folder
    # included: the old /tmp stays reachable through a descriptor, and the programs and
    # this folder are named by that route.
    exec {E2E_OLD_TMP_FD}</tmp
    E2E_OLD_TMP="/proc/$$/fd/$E2E_OLD_TMP_FD"
    E2E_SOURCE_DIR="$(e2e_reachable "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)")"
    local app_path
    app_path="$(realpath "$E2E_APP")"
    E2E_APP="$(e2e_reachable "$app_path")"
    E2E_FAKE_SITES="$(e2e_reachable "$(realpath "$E2E_FAKE_SITES")")"
    # The helper programs some tests are given.
    local helper
    for helper in E2E_CLOSE_WINDOW E2E_SILENT_OWNER E2E_CURSOR_IMAGE E2E_WINDOW_PROBE; do
        if [ -n "${!helper:-}" ]; then
            printf -v "$helper" '%s' "$(e2e_reachable "$(realpath "${!helper}")")"
        fi
    done

    mount --make-rprivate / 2>/dev/null || true
    ip link set lo up || e2e_fail "cannot bring the loopback interface up"
    mount -t tmpfs -o mode=1777 lirvanto-e2e /tmp || e2e_fail "cannot mount a private /tmp"
    # A build under /tmp is put back at its own path: the program finds its modules
    # beside itself by the path the system gives for it, which is the old one.
    case "$app_path" in
        /tmp/*)
            local top="${app_path#/tmp/}"
            top="${top%%/*}"
            mkdir -p "/tmp/$top"
            # As named: mount would resolve the route to the path it hides.
            mount --no-canonicalize --bind "$E2E_OLD_TMP/$top" "/tmp/$top" ||
                e2e_fail "cannot put /tmp/$top back in the private /tmp"
            ;;
    esac
    # Xvfb writes its compiled keymap into a shared folder under a name made from the
    # keymap alone: two tests starting their displays at once would read each other's
    # half-written file.
    if [ -d /var/lib/xkb ]; then
        mount -t tmpfs -o mode=0755 lirvanto-e2e-xkb /var/lib/xkb ||
            e2e_fail "cannot mount a private /var/lib/xkb"
    fi
    E2E_DIR="$(mktemp -d /tmp/e2e.XXXXXX)"
    E2E_WORK="$E2E_DIR/work"
    mkdir -p "$E2E_WORK" "$E2E_DIR/logs" "$E2E_DIR/pages/primary" "$E2E_DIR/pages/fallback" \
        "$E2E_DIR/pages/static"
    trap e2e_cleanup EXIT

    printf '127.0.0.1\tlocalhost slovnyk.ua slovnyk.me\n::1\tlocalhost\n' >"$E2E_DIR/hosts"
    mount --bind "$E2E_DIR/hosts" /etc/hosts || e2e_fail "cannot replace /etc/hosts"

    e2e_make_certificates
    # The store libcurl reads (the bundle and the hashed folder) holds the test CA only.
    mkdir -p "$E2E_DIR/certs"
    cp "$E2E_CA" "$E2E_DIR/certs/ca-certificates.crt"
    cp "$E2E_CA" "$E2E_DIR/certs/lirvanto-e2e-ca.pem"
    openssl rehash "$E2E_DIR/certs" >/dev/null 2>&1 || true
    mount --bind "$E2E_DIR/certs" /etc/ssl/certs || e2e_fail "cannot replace the CA store"

    # Nothing may lead the program past the namespace's own names.
    unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
    unset SSL_CERT_FILE SSL_CERT_DIR CURL_CA_BUNDLE
    export XDG_RUNTIME_DIR="$E2E_DIR/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# e2e_page primary|fallback WORD HTML — the page the fake site serves for WORD.
e2e_page() {
    printf '%s' "$3" >"$E2E_DIR/pages/$1/$2.html"
}

# e2e_static PATH FILE — a file the fake sites serve at /PATH (a recording, say).
e2e_static() {
    mkdir -p "$(dirname "$E2E_DIR/pages/static/$1")"
    cp "$2" "$E2E_DIR/pages/static/$1"
}

# The requests the fake sites received so far, one "METHOD TARGET" per line.
e2e_requests() {
    cat "$E2E_DIR/requests.log" 2>/dev/null || true
}

e2e_wait_for() {
    local seconds="$1"
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

e2e_start_sites() {
    "$E2E_FAKE_SITES" "$E2E_DIR/tls/server.pem" "$E2E_DIR/tls/server.key" "$E2E_DIR/pages" 443 \
        "$E2E_DIR/requests.log" "$E2E_DIR/sites.ready" >"$E2E_DIR/logs/sites.log" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait_for 10 test -e "$E2E_DIR/sites.ready" || e2e_fail "the fake sites did not start"
}

e2e_start_display() {
    # The private /tmp holds no other display, so :0 is always free.
    Xvfb :0 -screen 0 1024x768x24 -nolisten tcp -noreset >"$E2E_DIR/logs/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    export DISPLAY=:0
    e2e_wait_for 10 xdpyinfo >/dev/null 2>&1 || e2e_fail "Xvfb did not start"
    # Before any program connects, so none ever sees the keymap change.
    e2e_load_keymap
}

# Starts the program in $E2E_WORK (its results log lands there) and waits for its window;
# E2E_WINDOW is its X window id, which then has the keyboard focus.
e2e_start_app() {
    (cd "$E2E_WORK" && QT_QPA_PLATFORM=xcb exec "$E2E_APP") \
        >"$E2E_DIR/logs/app.stdout" 2>"$E2E_DIR/logs/app.stderr" &
    E2E_APP_PID=$!
    E2E_PIDS+=("$E2E_APP_PID")
    E2E_WINDOW="$(timeout 30 xdotool search --sync --onlyvisible --name '^Ukrainian Lirvanto')" ||
        e2e_fail "the window did not appear"
    E2E_WINDOW="${E2E_WINDOW%%$'\n'*}"
    # No window manager runs here: give the window the focus directly.
    xdotool windowfocus --sync "$E2E_WINDOW"
    sleep 0.3
}

e2e_app_alive() {
    kill -0 "$E2E_APP_PID" 2>/dev/null
}

# e2e_type TEXT — types TEXT into the focused window, a key press for each character.
# Every character must be on a key of the test keymap (keymap.sh).
e2e_type() {
    e2e_check_typable "$1"
    e2e_log "typing \"$1\""
    LC_ALL=C.UTF-8 xdotool type --delay 100 "$1"
}

e2e_key() {
    xdotool key --delay 80 "$@"
}

# e2e_screenshot NAME — the window as a PNG in the artifacts folder; prints its path.
e2e_screenshot() {
    local out="$E2E_DIR/$1"
    import -window "$E2E_WINDOW" "$out" || e2e_fail "cannot take a screenshot"
    if [ -n "${E2E_ARTIFACTS_DIR:-}" ]; then
        cp "$out" "$E2E_ARTIFACTS_DIR/$1"
    fi
    echo "$out"
}

# How many pixels of an image have exactly the colour #RRGGBB.
e2e_count_colour() {
    convert "$1" -alpha off -fill black +opaque "$2" -fill white -opaque "$2" \
        -format '%[fx:round(mean*w*h)]' info:
}

e2e_cleanup() {
    local i
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${E2E_PIDS[i]}" 2>/dev/null || true
    done
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        wait "${E2E_PIDS[i]}" 2>/dev/null || true
    done
}
