#!/bin/sh
# Fetches files from tftp-serve on a free loopback port with a real TFTP client and checks
# that they arrive byte for byte. Exit codes of the clients are not trusted (tftp-hpa exits 0
# even after an ERROR packet): contents and the server's own log decide.
#
# usage: tftp_interop.sh CLIENT TFTP_SERVE...      CLIENT: tftp-hpa | atftp | curl | netascii
# TFTP_SERVE... is the command that runs tftp-serve: the program, or a launcher and its
# arguments before it (the Windows program under Wine: cmake/wine-run PREFIX tftp-serve.exe).
set -eu

client=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/mv_tftp_interop.XXXXXX")
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

need() { command -v "$1" >/dev/null 2>&1 || { echo "SKIP: $1 is not installed (scripts/bootstrap installs it)"; exit 77; }; }
case $client in
    tftp-hpa | netascii) need tftp ;;
    atftp) need atftp ;;
    curl) need curl ;;
    *) echo "unknown client $client"; exit 2 ;;
esac
[ "$client" = netascii ] && need curl

# The served folder has a name outside any ANSI code page: the server takes it as given.
root="$work/ファーム ü"
mkdir "$root" "$work/got"
log=$work/server.log
# The server's lines without the CR that a Windows program ends them with.
events() { tr -d '\r' <"$log"; }
"$@" --root "$root" --address 127.0.0.1 --port 0 >"$log" 2>&1 &
pid=$!
port=""
for _ in $(seq 1 100); do
    port=$(events | sed -n 's/^start 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p')
    [ -n "$port" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
[ -n "$port" ] || { echo "tftp-serve did not start:"; cat "$log"; exit 1; }

failures=0
finished() { events | grep -c '^transfer finish$' || true; }

# fetch CLIENT NAME OUT [netascii]
fetch() {
    rm -f "$3"
    case $1 in
        tftp-hpa) tftp -m "${4:-binary}" 127.0.0.1 "$port" -c get "$2" "$3" >/dev/null 2>&1 || true ;;
        atftp) atftp --get -r "$2" -l "$3" 127.0.0.1 "$port" >/dev/null 2>&1 || true ;;
        curl)
            if [ -n "${4:-}" ]; then
                curl -s -o "$3" "tftp://127.0.0.1:$port/$2;mode=$4" || true
            else
                curl -s -o "$3" "tftp://127.0.0.1:$port/$2" || true
            fi ;;
    esac
}

# check CLIENT NAME EXPECTED_FILE [mode]: one whole transfer, and the bytes expected.
check() {
    before=$(finished)
    out=$work/got/out
    fetch "$1" "$2" "$out" "${4:-}"
    # The server logs the end after the client's last ACK, which may come after the client exits.
    for _ in $(seq 1 100); do
        [ "$(finished)" -gt "$before" ] && break
        sleep 0.02
    done
    if [ "$(finished)" -le "$before" ]; then
        echo "FAIL $1 $2: the server saw no finished transfer"
        failures=$((failures + 1))
    elif ! cmp -s "$3" "$out"; then
        echo "FAIL $1 $2: contents differ ($(wc -c <"$3") bytes expected, $(wc -c <"$out" 2>/dev/null || echo none) received)"
        failures=$((failures + 1))
    else
        echo "ok   $1 $2 ($(wc -c <"$3") bytes)"
    fi
}

if [ "$client" = netascii ]; then
    # A netascii request gets the stored bytes. curl passes them through as they come;
    # tftp-hpa decodes netascii (CR LF to LF, CR NUL to CR), so it must see the raw file decoded.
    printf 'one\r\ntwo\nthree\rfour\r\0five\n' >"$root/notes.txt"
    check curl notes.txt "$root/notes.txt" netascii
    printf 'one\ntwo\nthree\rfour\rfive\n' >"$work/expected.txt"
    check tftp-hpa notes.txt "$work/expected.txt" netascii
else
    # 33,553,919 bytes is 65,535 blocks; past it the block numbers roll over to 0: 33,553,920
    # bytes ends with an empty block numbered 0, 33,555,432 goes on to blocks 1 and 2.
    # MORVANE_SKIP_ROLLOVER=1 leaves those three out: the roll-over is the server's own code,
    # the same on every system, and under Wine each of them takes minutes.
    sizes="0 511 512 513 1048576"
    [ "${MORVANE_SKIP_ROLLOVER:-0}" = 1 ] || sizes="$sizes 33553919 33553920 33555432"
    for size in $sizes; do
        head -c "$size" /dev/urandom >"$root/file$size.bin"
        check "$client" "file$size.bin" "$root/file$size.bin"
    done
    # Names match regardless of letter case.
    head -c 3000 /dev/urandom >"$root/MixedCase.Rez"
    check "$client" mixedcase.REZ "$root/MixedCase.Rez"
fi

# A Windows program (under Wine) has no SIGTERM to catch: SIGINT comes to it as Ctrl+C.
for program; do :; done
case $program in *.exe) signal=INT ;; *) signal=TERM ;; esac
kill -$signal "$pid"
wait "$pid" || { echo "FAIL tftp-serve did not exit cleanly on SIG$signal"; failures=$((failures + 1)); }
pid=""
events | tail -n 1 | grep -qx stop || { echo "FAIL tftp-serve did not report its stop"; failures=$((failures + 1)); }
events | grep '^error' && failures=$((failures + 1))
[ "$failures" -eq 0 ] || { echo "$failures failure(s); server log:"; events | grep -v '^progress'; exit 1; }
echo "all transfers arrived intact"
