#!/usr/bin/env bash
# in_namespace.sh TEST [ARGS...]: runs TEST in network and mount namespaces of its own,
# where the loopback interface is up, the hosts file names localhost only and the one
# nameserver is 127.0.0.1, waited for 30 s, where TEST itself listens and never answers.
# Exits 77 (skipped) where the system cannot make the namespaces.
set -euo pipefail
if [ -z "${LIRVANTO_SILENT_RESOLVER:-}" ]; then
    if [ "$(id -u)" -eq 0 ]; then
        cmd=(unshare --net --mount)
    else
        cmd=(unshare -r --net --mount)
    fi
    if ! "${cmd[@]}" true 2>/dev/null; then
        echo "SKIP: network and mount namespaces are not available here (${cmd[*]})"
        exit 77
    fi
    LIRVANTO_SILENT_RESOLVER=1 exec "${cmd[@]}" -- bash "$0" "$@"
fi
mount --make-rprivate / 2>/dev/null || true
ip link set lo up
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:1\n' >"$dir/resolv.conf"
printf '127.0.0.1\tlocalhost\n::1\tlocalhost\n' >"$dir/hosts"
mount --bind "$dir/resolv.conf" /etc/resolv.conf
mount --bind "$dir/hosts" /etc/hosts
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
"$@"
