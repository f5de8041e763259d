#!/bin/sh
# Serves one large file with tftp-serve and with tftpd-hpa (in the foreground on a loopback
# high port; needs root) to tftp-hpa's client, runs alternating, and prints for each server
# the median throughput and the median CPU time it spent per block, and the ratios of the
# two; then the peak memory of tftp-serve for a 1 MiB and for the large file.
#
# CPU time is counted by `perf stat -e task-clock` around a server started for the one
# transfer: the server process and every child it forks. tftpd-hpa serves each request in a
# child that it never waits for, so the kernel's per-process account would not show it.
# The server's start and end are counted too; they take a few milliseconds against about a
# second for the transfer. Without perf only the throughput is measured.
#
# The large file is 33,553,919 bytes, the largest the program's server can send (block
# numbers do not wrap); a full 32 MiB would end in a block-number error.
#
# usage: run.sh TFTP_SERVE [RUNS]
set -eu
serve=$1
runs=${2:-7}
size=33553919
blocks=$((size / 512 + 1))

for tool in tftp /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool: run scripts/bootstrap"; exit 1; }
done
perf=""
if command -v perf >/dev/null 2>&1 && perf stat -x, -e task-clock -o /dev/null -- true >/dev/null 2>&1; then
    perf="perf"
else
    echo "CPU per block skipped: perf is missing or may not count (scripts/bootstrap installs linux-perf)"
fi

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

# listening PORT: whether something listens on that loopback UDP port.
listening() { ss -Huln "sport = :$1" | grep -q .; }

# fetch PORT NAME: milliseconds taken, after checking the copy.
fetch() {
    rm -f "$work/out"
    t0=$(now)
    (cd "$work" && tftp -m binary 127.0.0.1 "$1" -c get "$2" out >/dev/null 2>&1) || true
    t1=$(now)
    cmp -s "$work/out" "$work/root/$2" || { echo "transfer of $2 from port $1 was not intact" >&2; exit 1; }
    echo $(((t1 - t0) / 1000000))
}

# start COMMAND...: runs a server in the background, under perf when it counts; sets
# started (the pid to stop it by: the server itself, not perf).
start() {
    if [ -n "$perf" ]; then
        perf stat -x, -e task-clock -o "$work/perf.txt" -- "$@" >"$work/serve.log" 2>&1 &
        wrapper=$!
        for _ in $(seq 1 100); do
            started=$(pgrep -P "$wrapper" | head -n 1)
            [ -n "$started" ] && break
            sleep 0.02
        done
        pids="$pids $wrapper"
    else
        "$@" >"$work/serve.log" 2>&1 &
        started=$!
        wrapper=$started
        pids="$pids $started"
    fi
}

# stop KIND: ends the server and notes its CPU time per block in microseconds.
stop() {
    kill -TERM "$started" 2>/dev/null || true
    wait "$wrapper" 2>/dev/null || true
    [ -n "$perf" ] || return 0
    awk -F, -v b="$blocks" '$3 == "task-clock" { printf "%.2f\n", $1 * 1000 / b }' "$work/perf.txt" >>"$work/$1.cpu"
}

# One transfer of the large file from each server per run.
run_ours() {
    start "$serve" --root "$work/root" --address 127.0.0.1 --port 0
    fetch "$(wait_port "$work/serve.log")" big.bin >>"$work/ours.ms"
    stop ours
}
run_theirs() {
    start in.tftpd -L -a "127.0.0.1:$theirs_port" -s "$work/root"
    for _ in $(seq 1 100); do listening "$theirs_port" && break; sleep 0.02; done
    fetch "$theirs_port" big.bin >>"$work/theirs.ms"
    stop theirs
}

theirs_port=""
if [ "$(id -u)" -eq 0 ] && command -v in.tftpd >/dev/null 2>&1; then
    # A free high port: try a few until one is not taken.
    for _ in $(seq 1 20); do
        candidate=$((20000 + $(od -An -N2 -tu2 /dev/urandom) % 40000))
        listening "$candidate" && continue
        in.tftpd -L -a "127.0.0.1:$candidate" -s "$work/root" &
        probe=$!
        sleep 0.3
        if listening "$candidate"; then theirs_port=$candidate; fi
        kill "$probe" 2>/dev/null || true
        wait "$probe" 2>/dev/null || true
        [ -n "$theirs_port" ] && break
    done
else
    echo "tftpd-hpa comparison skipped: needs root and in.tftpd"
fi

for kind in ours theirs; do : >"$work/$kind.ms"; : >"$work/$kind.cpu"; done
i=1
while [ "$i" -le "$runs" ]; do
    run_ours
    [ -n "$theirs_port" ] && run_theirs
    i=$((i + 1))
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mbps() { awk -v ms="$1" -v bytes="$size" 'BEGIN { printf "%.1f", bytes / 1048576 / (ms / 1000) }'; }
runs_of() { tr '\n' ' ' <"$1"; }

# report KIND LABEL
report() {
    ms=$(median <"$work/$1.ms")
    echo "$2 median $ms ms, $(mbps "$ms") MiB/s   (runs: $(runs_of "$work/$1.ms"))"
    [ -n "$perf" ] && echo "            CPU median $(median <"$work/$1.cpu") us per block   (runs: $(runs_of "$work/$1.cpu"))"
    return 0
}

echo "file: $size bytes ($blocks blocks), $runs runs each, alternating, tftp-hpa client on loopback"
report ours "tftp-serve:"
if [ -n "$theirs_port" ]; then
    report theirs "tftpd-hpa: "
    awk -v a="$(median <"$work/ours.ms")" -v b="$(median <"$work/theirs.ms")" \
        'BEGIN { printf "throughput ratio tftp-serve / tftpd-hpa: %.2f\n", b / a }'
    if [ -n "$perf" ]; then
        awk -v a="$(median <"$work/ours.cpu")" -v b="$(median <"$work/theirs.cpu")" \
            'BEGIN { printf "CPU per block ratio tftp-serve / tftpd-hpa: %.2f\n", a / b }'
    fi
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
