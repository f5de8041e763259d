#!/bin/sh
# tftp-serve run by a user without the privilege to bind port 69: it must say why it cannot
# start and how to grant the privilege, and exit 1. Run as root, the check drops to nobody.
#
# usage: tftp_serve_privilege.sh TFTP_SERVE
set -eu

start=$(cat /proc/sys/net/ipv4/ip_unprivileged_port_start 2>/dev/null || echo 1024)
[ "$start" -gt 69 ] || { echo "SKIP: this system lets anyone bind port 69"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/mv_tftp_privilege.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
chmod 755 "$work"
mkdir -m 755 "$work/root"
# A copy without any capability the build's binary might have been given.
cp "$1" "$work/tftp-serve"
chmod 755 "$work/tftp-serve"

run=""
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null 2>&1 || { echo "SKIP: setpriv is missing"; exit 77; }
    run="setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all"
fi

status=0
$run "$work/tftp-serve" --root "$work/root" --address 127.0.0.1 >"$work/out" 2>"$work/err" || status=$?
fail() { echo "$1"; echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
grep -qx "error 13 Bind Error : 13" "$work/out" || fail "no bind error line"
grep -qx "start failed" "$work/out" || fail "no start failed line"
grep -q "no permission to use UDP port 69 (Bind Error : 13)" "$work/err" || fail "the cause is not named"
grep -qxF "  sudo setcap cap_net_bind_service+ep $work/tftp-serve" "$work/err" || fail "the remedy is not given"
echo "ok"
