#!/usr/bin/env bash
# bench_fleet: one install of the example package onto one simulated router, then onto N
# routers at once (default 32) with morvane-cli --fleet, each router a process of its own on
# its own loopback address, in real time. Prints the wall time of each run and their ratio,
# and the CPU time and peak memory of morvane-cli, in all and per router.
#   run.sh SOURCE_DIR ROUTERSIM MORVANE-CLI [N]
set -eu
src=$1 sim=$2 cli=$3 n=${4:-32}
package=$src/examples/package/vx500-240.ini
command -v /usr/bin/time >/dev/null || { echo "bench_fleet: needs /usr/bin/time (Debian package time)"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/morvane-bench-fleet.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  while :; do
    p=$((20000 + RANDOM % 30000))
    if ! ss -Htuln "( sport = :$p )" 2>/dev/null | grep -q .; then echo "$p"; return; fi
  done
}
tport=$(free_port)
uport=$(free_port)
password=bench-$RANDOM

# A router in good order with a compaction of one second. Router 0 is installed alone, routers
# 1..n all at once.
sed -e 's/^compaction_run = .*/compaction_run = 1/' -e "s/^password = .*/password = $password/" \
  "$src/examples/router/normal.ini" > "$work/router.ini"
for i in $(seq 0 "$n"); do
  "$sim" --scenario "$work/router.ini" --listen "127.0.1.$((10 + i)):$tport" --tftp-port "$uport" \
    --tftp-server 127.0.0.1 --quiet &
  pids+=($!)
done
for _ in $(seq 100); do
  [ "$(ss -Htln "( sport = :$tport )" | wc -l)" -ge $((n + 1)) ] && break
  sleep 0.1
done

echo "label,address" > "$work/alone.csv"
echo "r0,127.0.1.10" >> "$work/alone.csv"
echo "label,address" > "$work/fleet.csv"
for i in $(seq 1 "$n"); do echo "r$i,127.0.1.$((10 + i))" >> "$work/fleet.csv"; done

# run NAME: wall seconds, user + system CPU seconds and peak resident kB into NAME.time
run() {
  local name=$1
  local start end
  start=$(date +%s.%N)
  BENCH_PW=$password /usr/bin/time -f "%U %S %M" -o "$work/$name.rusage" "$cli" --fleet "$work/$name.csv" \
    --parallel "$n" --telnet-port "$tport" --tftp-port "$uport" --password-env BENCH_PW --answer yes --restart no \
    --log-dir "$work/logs-$name" --quiet "$package" >"$work/$name.out" 2>&1 </dev/null ||
    { echo "bench_fleet: the $name run failed:"; cat "$work/$name.out"; exit 1; }
  end=$(date +%s.%N)
  read -r user sys kb < "$work/$name.rusage"
  awk -v s="$start" -v e="$end" -v u="$user" -v y="$sys" -v k="$kb" 'BEGIN { print e - s, u + y, k }' > "$work/$name.time"
}
run alone
run fleet
read -r wall1 cpu1 kb1 < "$work/alone.time"
read -r walln cpun kbn < "$work/fleet.time"
awk -v n="$n" -v w1="$wall1" -v c1="$cpu1" -v k1="$kb1" -v wn="$walln" -v cn="$cpun" -v kn="$kbn" 'BEGIN {
  printf "one router alone:    wall %6.1f s, CPU %5.2f s, peak %6.1f MB\n", w1, c1, k1 / 1024
  printf "%2d routers at once:  wall %6.1f s, CPU %5.2f s, peak %6.1f MB\n", n, wn, cn, kn / 1024
  printf "per router at once:  CPU %.3f s, peak %.2f MB (%.2f MB above one alone)\n", cn / n, kn / 1024 / n, (kn - k1) / 1024 / (n - 1)
  printf "wall time ratio, %d at once / one alone: %.3f (goal <= 1.25)\n", n, wn / w1
}'
