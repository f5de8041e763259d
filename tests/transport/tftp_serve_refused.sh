#!/bin/sh
# tftp-serve prints a line for each read request it refuses: a missing file and a name that
# leads outside the folder, with the client and the name asked for; a good one still transfers.
#   tftp_serve_refused.sh TFTP-SERVE
serve=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tftp-serve-refused.XXXXXX")
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- output"; cat "$work/out"; exit 1; }

mkdir "$work/root"
printf 'firmware' > "$work/root/vx5.rez"
"$serve" --root "$work/root" --port 0 --address 127.0.0.1 >"$work/out" 2>&1 &
pid=$!
for _ in $(seq 50); do grep -q '^start ' "$work/out" && break; sleep 0.1; done
port=$(sed -n 's/^start 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/out")
[ -n "$port" ] || fail "no start line"

python3 - "$port" <<'PY' || fail "client"
import socket, struct, sys
port = int(sys.argv[1])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
s.settimeout(5)
for name, code in ((b"missing.rez", 1), (b"../outside.rez", 2), (b"VX5.REZ", None)):
    s.sendto(struct.pack("!H", 1) + name + b"\0octet\0", ("127.0.0.1", port))
    data, peer = s.recvfrom(1024)
    op, number = struct.unpack("!HH", data[:4])
    if code is None:
        assert op == 3 and number == 1 and data[4:] == b"firmware", data
        s.sendto(struct.pack("!HH", 4, 1), peer)
    else:
        assert op == 5 and number == code, data
PY
for _ in $(seq 50); do grep -q '^transfer finish' "$work/out" && break; sleep 0.1; done
grep -Eq '^refused 127\.0\.0\.1:[0-9]+ missing\.rez error 1 File not found$' "$work/out" || fail "no line for the missing file"
grep -Eq '^refused 127\.0\.0\.1:[0-9]+ \.\./outside\.rez error 2 File access violation$' "$work/out" ||
  fail "no line for the name outside the folder"
grep -q '^transfer finish' "$work/out" || fail "the good request was not served"
[ "$(grep -c '^refused ' "$work/out")" -eq 2 ] || fail "a refused line too many"
echo ok
