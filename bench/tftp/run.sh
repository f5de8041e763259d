#!/bin/sh
# Serves one large file with tftp-serve and with tftpd-hpa (started by hand in the
# foreground on a loopback high port; needs root) to tftp-hpa's client, runs alternating,
# and prints the median throughput of each and their ratio; then the peak memory of
# tftp-serve for a 1 MiB and for the large file.
#
# The large file is 33,553,919 bytes, the largest the program's server can send (block
# numbers do not wrap); a full 32 MiB would end in a block-number error.
#
# usage: run.sh TFTP_SERVE [RUNS]
set -eu
serve=$1
runs=${2:-7}
size=33553919

for tool in tftp /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool: run scripts/bootstrap"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/mv_bench_tftp.XXXXXX")
pids=""
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
# tftpd-hpa drops to an unprivileged user: the files must be readable by anyone.
chmod 755 "$work"
mkdir -m 755 "$work/root"
head -c "$size" /dev/urandom >"$work/root/big.bin"
head -c 1048576 /dev/urandom >"$work/root/small.bin"
chmod 644 "$work/root/"*.bin

now() { date +%s%N; }

# wait_port LOGFILE: the port tftp-serve reports once it is listening.
wait_port() {
    for _ in $(seq 1 100); do
        p=$(sed -n 's/^start 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$1")
        [ -n "$p" ] && { echo "$p"; return 0; }
        sleep 0.05
    done
    echo "server did not start" >&2
    cat "$1" >&2
    return 1
}

# fetch PORT NAME: seconds taken, after checking the copy.
fetch() {
    rm -f "$work/out"
    t0=$(now)
    (cd "$work" && tftp -m binary 127.0.0.1 "$1" -c get "$2" out >/dev/null 2>&1) || true
    t1=$(now)
    cmp -s "$work/out" "$work/root/$2" || { echo "transfer of $2 from port $1 was not intact" >&2; exit 1; }
    echo $(((t1 - t0) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mbps() { awk -v ms="$1" -v bytes="$size" 'BEGIN { printf "%.1f", bytes / 1048576 / (ms / 1000) }'; }

"$serve" --root "$work/root" --address 127.0.0.1 --port 0 >"$work/serve.log" 2>&1 &
pids="$pids $!"
ours_port=$(wait_port "$work/serve.log")

theirs_port=""
if [ "$(id -u)" -eq 0 ] && command -v in.tftpd >/dev/null 2>&1; then
    # A free high port: try a few until one is not taken.
    for _ in $(seq 1 20); do
        candidate=$((20000 + $(od -An -N2 -tu2 /dev/urandom) % 40000))
        ss -Huln "sport = :$candidate" | grep -q . && continue
        in.tftpd -L -a "127.0.0.1:$candidate" -s "$work/root" &
        pids="$pids $!"
        sleep 0.3
        if ss -Huln "sport = :$candidate" | grep -q .; then theirs_port=$candidate; break; fi
    done
else
    echo "tftpd-hpa comparison skipped: needs root and in.tftpd"
fi

: >"$work/ours.ms"
: >"$work/theirs.ms"
i=1
while [ "$i" -le "$runs" ]; do
    fetch "$ours_port" big.bin >>"$work/ours.ms"
    [ -n "$theirs_port" ] && fetch "$theirs_port" big.bin >>"$work/theirs.ms"
    i=$((i + 1))
done

ours=$(median <"$work/ours.ms")
echo "file: $size bytes, $runs runs each, alternating, tftp-hpa client on loopback"
echo "tftp-serve: median $ours ms, $(mbps "$ours") MiB/s   (runs: $(tr '\n' ' ' <"$work/ours.ms"))"
if [ -n "$theirs_port" ]; then
    theirs=$(median <"$work/theirs.ms")
    echo "tftpd-hpa:  median $theirs ms, $(mbps "$theirs") MiB/s   (runs: $(tr '\n' ' ' <"$work/theirs.ms"))"
    awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "throughput ratio tftp-serve / tftpd-hpa: %.2f\n", b / a }'
fi

# Peak memory: one server process per file size, one transfer, then SIGTERM.
for name in small.bin big.bin; do
    /usr/bin/time -v -o "$work/time.txt" "$serve" --root "$work/root" --address 127.0.0.1 --port 0 \
        >"$work/mem.log" 2>&1 &
    timepid=$!
    port=$(wait_port "$work/mem.log")
    fetch "$port" "$name" >/dev/null
    # Signal the server itself, not the time wrapper.
    kill -TERM $(pgrep -P "$timepid") 2>/dev/null || true
    wait "$timepid" || true
    kb=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time.txt")
    echo "tftp-serve peak memory serving $name ($(wc -c <"$work/root/$name") bytes): $kb KiB"
done
