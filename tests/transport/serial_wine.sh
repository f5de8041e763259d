#!/bin/sh
# The serial port tests of the Windows build on a COM port under Wine, with this machine as
# the far end of the line.
#   serial_wine.sh WINE_RUN PREFIX TEST_PROGRAM [ARGS...]
# Maps COM5 of PREFIX to a pseudo-terminal (tests/wine/com-port.sh), runs the program with
# the port and the two files of bytes, and on the host side takes the bytes the program
# sends, checks them byte for byte and then sends back a burst of its own. Exits 77 (skipped)
# without socat or Wine.
set -u
wine_run=$1
prefix=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
com_port="$here/../wine/com-port.sh"
port=COM5
send_size=20000
back_size=50000

work=$(mktemp -d "${TMPDIR:-/tmp}/morvane-com.XXXXXX")
peer=""
cleanup() {
  [ -n "$peer" ] && kill "$peer" 2>/dev/null
  "$com_port" stop "$prefix" "$port" "$work/line"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

host_end=$("$com_port" start "$prefix" "$port" "$work/line" $$)
status=$?
[ $status -eq 0 ] || exit $status

head -c $send_size /dev/urandom >"$work/send.bin"
head -c $back_size /dev/urandom >"$work/back.bin"

# The far end: everything the program sends, checked, then the answer: four pieces of 5 bytes
# on a line that goes quiet in between, then the rest in one burst.
timeout 120 sh -c '
  head -c "$1" <"$2" >"$3" || exit 1
  if ! cmp "$4" "$3"; then echo "far end: the bytes sent differ from the bytes received" >&2; exit 1; fi
  for at in 0 5 10 15; do
    dd if="$5" bs=5 skip=$((at / 5)) count=1 status=none >"$2" || exit 1
    sleep 0.2
  done
  tail -c +21 "$5" >"$2"
' far-end "$send_size" "$host_end" "$work/got.bin" "$work/send.bin" "$work/back.bin" &
peer=$!

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
MORVANE_COM_PORT=$port MORVANE_COM_SEND=$(windows_path "$work/send.bin") \
  MORVANE_COM_EXPECT=$(windows_path "$work/back.bin") "$wine_run" "$prefix" "$@"
status=$?

# The program has had the answer, or has given up: the far end is done by now or never.
tries=0
while kill -0 "$peer" 2>/dev/null && [ $tries -lt 40 ]; do
  sleep 0.05
  tries=$((tries + 1))
done
if kill -0 "$peer" 2>/dev/null; then
  echo "far end: not done; $(wc -c <"$work/got.bin") of the program's $send_size bytes came" >&2
  peer_status=1
else
  wait "$peer"
  peer_status=$?
fi
peer=""
[ $status -eq 0 ] || exit $status
exit $peer_status
