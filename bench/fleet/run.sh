#!/usr/bin/env bash
# bench_fleet: one install of the example package onto one simulated router, then onto N
# routers at once for each N given (default 32 and 256) with morvane-cli --fleet, each router
# a process of its own on its own loopback address, in real time. Prints the wall time of each
# run and its ratio to one alone, the CPU time and peak memory of morvane-cli, in all and per
# router, and the datagrams the fleet's TFTP port dropped because its queue was full (read
# from the system's count for the socket, Linux only).
#   run.sh SOURCE_DIR ROUTERSIM MORVANE-CLI [N...]
set -eu
src=$1 sim=$2 cli=$3
shift 3
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(32 256)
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
total=1
for n in "${sizes[@]}"; do total=$((total + n)); done

# Router i on its own loopback address: router 0 is installed alone, the next N at once, and
# so on for each N.
address() { echo "127.0.$((1 + $1 / 200)).$((10 + $1 % 200))"; }

# Routers in good order with a compaction of one second.
sed -e 's/^compaction_run = .*/compaction_run = 1/' -e "s/^password = .*/password = $password/" \
  "$src/examples/router/normal.ini" > "$work/router.ini"
for i in $(seq 0 $((total - 1))); do
  "$sim" --scenario "$work/router.ini" --listen "$(address "$i"):$tport" --tftp-port "$uport" \
    --tftp-server 127.0.0.1 --quiet >>"$work/routers.log" 2>&1 &
  pids+=($!)
done
for _ in $(seq 600); do
  [ "$(ss -Htln "( sport = :$tport )" | wc -l)" -ge "$total" ] && break
  sleep 0.1
done

# The TFTP port's dropped datagrams, as the system counts them for the socket, sampled while
# the run goes on (the count goes when the socket closes): the largest seen goes to FILE.
sample_drops() {
  local file=$1 hex
  hex=$(printf ':%04X' "$uport")
  echo 0 > "$file"
  [ -r /proc/net/udp ] || { echo "-" > "$file"; return; }
  while :; do
    awk -v p="$hex" -v f="$file" '$2 ~ p "$" { d = $NF } END {
      if (d != "") { getline old < f; if (d + 0 > old + 0) print d > f } }' /proc/net/udp
    sleep 0.1
  done
}

# run NAME FIRST N: installs routers FIRST.. FIRST+N-1 at once; wall seconds, user + system
# CPU seconds, peak resident kB and dropped datagrams into NAME.time
run() {
  local name=$1 first=$2 count=$3 start end sampler
  echo "label,address" > "$work/$name.csv"
  for i in $(seq "$first" $((first + count - 1))); do echo "r$i,$(address "$i")" >> "$work/$name.csv"; done
  sample_drops "$work/$name.drops" &
  sampler=$!
  start=$(date +%s.%N)
  BENCH_PW=$password /usr/bin/time -f "%U %S %M" -o "$work/$name.rusage" "$cli" --fleet "$work/$name.csv" \
    --parallel "$count" --telnet-port "$tport" --tftp-port "$uport" --password-env BENCH_PW \
    --answer yes --restart no --log-dir "$work/logs-$name" --quiet "$package" >"$work/$name.out" 2>&1 </dev/null ||
    { kill "$sampler"; echo "bench_fleet: the $name run failed:"; cat "$work/$name.out"; exit 1; }
  end=$(date +%s.%N)
  kill "$sampler"
  wait "$sampler" 2>/dev/null || true
  read -r user sys kb < "$work/$name.rusage"
  awk -v s="$start" -v e="$end" -v u="$user" -v y="$sys" -v k="$kb" -v d="$(cat "$work/$name.drops")" \
    'BEGIN { print e - s, u + y, k, d }' > "$work/$name.time"
}
run alone 0 1
read -r wall1 cpu1 kb1 drops1 < "$work/alone.time"
printf "one router alone:     wall %6.1f s, CPU %6.2f s, peak %6.1f MB, TFTP drops %s\n" \
  "$wall1" "$cpu1" "$(awk -v k="$kb1" 'BEGIN { print k / 1024 }')" "$drops1"
first=1
for n in "${sizes[@]}"; do
  run "fleet$n" "$first" "$n"
  first=$((first + n))
  read -r walln cpun kbn dropsn < "$work/fleet$n.time"
  awk -v n="$n" -v w1="$wall1" -v k1="$kb1" -v wn="$walln" -v cn="$cpun" -v kn="$kbn" -v d="$dropsn" 'BEGIN {
    printf "%3d routers at once:  wall %6.1f s, CPU %6.2f s, peak %6.1f MB, TFTP drops %s\n", n, wn, cn, kn / 1024, d
    printf "  per router: CPU %.3f s, peak %.2f MB (%.2f MB above one alone); wall time ratio to one alone %.3f (goal <= 1.25)\n",
      cn / n, kn / 1024 / n, (kn - k1) / 1024 / (n - 1), wn / w1
  }'
done
