#!/usr/bin/env bash
# morvane-cli --fleet against eight simulated routers at once on 127.0.0.2 to 127.0.0.9, each
# its own process, in real time: a clean install (three of them), a router of another model,
# a flash write error answered yes, security mode, a connection that drops in the middle of
# the first file's transfer, and one on a serial console. One TFTP port serves them all.
#   fleet_install.sh SOURCE_DIR CASE ROUTERSIM CLI
# CASE: mixed, badfile, interrupt (one at a time; a router of the fleet asks for a file early),
# hangup, pipe, other (a router fetching from another of its addresses, installed as the
# canary), waves (the failure limit), restart (the check after the restart: the new release
# up, the old one up again, a router that never comes back).
# Exit 77 (skipped) when this user may send no ICMP echo (the connection check needs one).
set -u
src=$1 case=$2 sim=$3 cli=$4
package=$src/examples/package/vx500-240.ini
password=fleet-$RANDOM-secret
secoff_password=officer-$RANDOM-secret
work=$(mktemp -d "${TMPDIR:-/tmp}/morvane-fleet-$case.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  test_ports_release 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($case): $*"; echo "--- stdout"; cat "$work/out" 2>/dev/null; echo "--- stderr"; cat "$work/err" 2>/dev/null; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
  set -- $(cat /proc/sys/net/ipv4/ping_group_range 2>/dev/null || echo "1 0")
  gid=$(id -g)
  if ! { [ "$gid" -ge "$1" ] && [ "$gid" -le "$2" ]; }; then
    echo "SKIP: no ICMP echo for this user (root or net.ipv4.ping_group_range needed)"
    exit 77
  fi
fi
[ -x "$sim" ] || { echo "SKIP: no simulated router at $sim"; exit 77; }

# shellcheck source=../ports.sh
. "$(dirname "$0")/../ports.sh"
tport=$(test_port)
uport=$(test_port)

# scenario NAME BASE [sed expressions...]: a scenario with a compaction of one second and the
# test's passwords.
scenario() {
  local name=$1 base=$2
  shift 2
  sed -e 's/^compaction_run = .*/compaction_run = 1/' -e "s/^password = friend.*/password = $password/" \
      -e "s/^password = s3cure.*/password = $secoff_password/" "$src/examples/router/$base" > "$work/$name.ini"
  grep -q '^compaction_run' "$work/$name.ini" || printf '\n[flash]\ncompaction_run = 1\n' >> "$work/$name.ini"
  grep -q '^\[user' "$work/$name.ini" || printf '\n[user manager]\npassword = %s\nprivilege = Manager\n' "$password" >> "$work/$name.ini"
  for e in "$@"; do sed -i "$e" "$work/$name.ini"; done
}

# start_router N NAME [--pty PATH]: the router NAME on 127.0.0.N, its flash copied to flash-NAME.
start_router() {
  local n=$1 name=$2
  shift 2
  mkdir -p "$work/flash-$name"
  "$sim" --scenario "$work/$name.ini" --listen "127.0.0.$n:$tport" --tftp-port "$uport" --tftp-server 127.0.0.1 \
    --flash-dir "$work/flash-$name" "$@" 2>"$work/sim-$name.log" &
  pids+=($!)
}
wait_routers() {  # COUNT [FILE]: COUNT routers listening, and FILE there
  for _ in $(seq 100); do
    [ "$(ss -Htln "( sport = :$tport )" | wc -l)" -ge "$1" ] && { [ -z "${2:-}" ] || [ -e "$2" ]; } && return 0
    sleep 0.1
  done
  fail "the simulated routers did not start: $(cat "$work"/sim-*.log)"
}

setup_mixed() {
  scenario clean normal.ini
  scenario model normal.ini 's/^product = .*/product = VX900/'
  scenario flash write-error.ini
  scenario secure security-officer.ini
  scenario drop normal.ini
  printf '\n[faults]\ndrop_in_transfer = 4\n' >> "$work/drop.ini"
  scenario serial normal.ini
  start_router 2 clean
  start_router 3 model
  start_router 4 flash
  start_router 5 secure
  start_router 6 drop
  start_router 7 serial --pty "$work/console"
  cp "$work/clean.ini" "$work/clean2.ini"; start_router 8 clean2
  cp "$work/clean.ini" "$work/clean3.ini"; start_router 9 clean3
  wait_routers 8 "$work/console"
  cat > "$work/site.csv" <<CSV
# Site A: eight routers, columns in the order the sheet has them
label,address,user,password_env,serial
clean,127.0.0.2,,,
model,127.0.0.3,,,

flash,127.0.0.4,,,
secure,127.0.0.5,secoff,FLEET_SECOFF_PW,
drop,127.0.0.6,,,
serial,127.0.0.7,,,$work/console
,127.0.0.8,,,
clean3,127.0.0.9,,,
CSV
}

# Two clean routers, labelled in Japanese in a file saved as a sheet on a Japanese Windows
# saves it: in CP932.
setup_pair() {
  scenario clean normal.ini
  start_router 2 clean
  cp "$work/clean.ini" "$work/clean2.ini"; start_router 3 clean2
  wait_routers 2
  printf 'label,address\r\n本社-1,127.0.0.2\r\n本社-2,127.0.0.3\r\n' | iconv -f UTF-8 -t CP932 > "$work/site.csv"
}

run_fleet() {  # extra options...; exec'd, so that "run_fleet ... &" gives the program's own pid
  FLEET_PW=$password FLEET_SECOFF_PW=$secoff_password exec "$cli" --fleet "$work/site.csv" \
    --telnet-port "$tport" --tftp-port "$uport" --password-env FLEET_PW --log-dir "$work/logs" \
    --report "$work/report.json" "$@" "$package" >"${fleet_out:-$work/out}" 2>"$work/err" </dev/null
}
wait_out() {  # TEXT PID: waits for TEXT on stdout (at most a minute)
  for _ in $(seq 600); do grep -qF -- "$1" "$work/out" 2>/dev/null && return 0; sleep 0.1; done
  kill "$2"; fail "no \"$1\" on stdout in time"
}
# After an interruption of the pair's first install, one at a time: both routers' logs and
# the report are written, in UTF-8, and the TFTP port is closed.
expect_pair_interrupted() {
  [ -s "$work/logs/本社-1/debug.log" ] || fail "本社-1: no debug.log after the interruption"
  ls "$work/logs/本社-1/"??????_??????.log >/dev/null 2>&1 || fail "本社-1: no status log"
  ! ss -Hun "( sport = :$uport )" | grep -q . || fail "the TFTP port is still open"
  python3 - "$work/report.json" <<'PY' || fail "report: $(cat "$work/report.json")"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
assert r["outcome"] == "interrupted" and r["exit_status"] == 4, r["outcome"]
assert [(x["label"], x["outcome"]) for x in r["routers"]] == [
    ("本社-1", "interrupted"), ("本社-2", "interrupted (not started)")], r["routers"]
assert any(l.startswith(sys.argv[1].rsplit("/", 1)[0] + "/logs/本社-1/") for l in r["routers"][0]["report"]["logs"]), r
PY
  no_password_anywhere
}
expect_status() { [ "$1" -eq "$2" ] || fail "exit status $1, expected $2"; }
expect_out() { grep -qF -- "$1" "$work/out" || fail "no \"$1\" on stdout"; }
expect_err() { grep -qF -- "$1" "$work/err" || fail "no \"$1\" on stderr"; }
summary_row() {  # NAME OUTCOME: the summary table's row of the router (OUTCOME an extended regex)
  grep -E "^$1 +127\.0\.0\.[0-9] .* $2" "$work/out" >/dev/null || fail "no summary row \"$1 ... $2\""
}
no_password_anywhere() {
  for p in "$password" "$secoff_password"; do
    if grep -rqF -- "$p" "$work/out" "$work/err" "$work/logs" "$work/report.json" 2>/dev/null; then
      fail "a password shows in the output, the report or the logs"
    fi
  done
}

case $case in
  mixed)
    setup_mixed
    (run_fleet --answer yes --restart no)
    expect_status $? 1
    for name in clean flash secure serial 127.0.0.8 clean3; do
      # The unlabelled router is named by its address, and by "-" in the table's label column.
      sim_name=$name row_name=$name
      [ "$name" = 127.0.0.8 ] && sim_name=clean2 row_name=-
      summary_row "$row_name" "installed +[0-9]"
      # Every file byte for byte, and the preference set, as the router itself saw it.
      for f in vx5-240.rez vx5-240-01.paz vx5-240.hlp; do
        cmp -s "$src/examples/package/$f" "$work/flash-$sim_name/$f" || fail "$name: $f not stored byte for byte"
      done
      grep -q "set inst=pref rel=vx5-240.rez" "$work/sim-$sim_name.log" || fail "$name: no preference set"
      [ ! -e "$work/logs/$name/debug.log" ] || fail "$name: a debug.log after an install that did not fail"
      ls "$work/logs/$name/"??????_??????.log >/dev/null 2>&1 || fail "$name: no status log"
      grep -q "^$name: installed (exit status 0)" "$work/out" || fail "$name: no event line of its outcome"
    done
    summary_row model "failed: 機種チェック +[0-9]"
    summary_row drop "failed: 通信エラー +[0-9]"
    for name in model drop; do [ -s "$work/logs/$name/debug.log" ] || fail "$name: no debug.log"; done
    grep -q "dropped during the transfer" "$work/sim-drop.log" || fail "drop: the router did not drop mid-transfer"
    [ ! -e "$work/flash-drop/vx5-240-01.paz" ] || fail "drop: the file after the drop was stored"
    grep -q "^model: \[error\]" "$work/err" || fail "model: no error line prefixed with its label"
    expect_out "morvane-cli: fleet failed (exit status 1)"
    no_password_anywhere
    python3 - "$work/report.json" <<'PY' || fail "report: $(cat "$work/report.json")"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
assert r["outcome"] == "failure" and r["exit_status"] == 1, r["outcome"]
assert (r["installed"], r["failed"], r["refused"], r["interrupted"]) == (6, 2, 0, 0), r
routers = {x["label"] or x["address"]: x for x in r["routers"]}
assert len(routers) == 8
assert routers["serial"]["report"]["control_path"] == "serial"
before = routers["clean"]["report"]["router_before"]
assert (before["model"], before["version"]) == ("VX500", "2.3.0"), before
assert routers["model"]["report"]["outcome"] == "failure"
assert [f["name"] for f in routers["secure"]["report"]["files_sent"]] == ["vx5-240.rez", "vx5-240-01.paz", "vx5-240.hlp"]
assert any(q["answer"] == "yes" for q in routers["flash"]["report"]["questions"]), routers["flash"]["report"]
PY
    # The transfers overlapped: by the routers' own clocks, from its first load command to the
    # end of its last load, at least four routers were fetching files at the same moment.
    python3 - "$work" clean flash secure serial clean2 clean3 <<'PY' || fail "the transfers did not overlap"
import re, sys
def secs(stamp):
    h, m, s = map(int, stamp.split(":"))
    return h * 3600 + m * 60 + s
spans = []
for name in sys.argv[2:]:
    lines = open(f"{sys.argv[1]}/sim-{name}.log", encoding="utf-8").read().splitlines()
    loads = [secs(l.split()[1]) for l in lines if re.match(r"routersim \S+ load of \S+ from ", l)]
    done = [secs(l.split()[1]) for l in lines if re.match(r"routersim \S+ load of \S+: ", l)]
    assert loads and done, name
    spans.append((min(loads), max(done)))
most = max(sum(1 for a, b in spans if a <= t < b) for t in range(min(a for a, _ in spans), max(b for _, b in spans)))
print("transfer spans", spans, "most at once", most)
assert most >= 4, spans
PY
    ;;
  badfile)
    printf 'address,label\n127.0.0.2,a\n127.0.0.3,b\n127.0.0.2,c\n' > "$work/site.csv"
    (run_fleet --answer yes --restart no)
    expect_status $? 2
    expect_err "site.csv:4: address: 127.0.0.2 is the router of line 2 too"
    [ ! -e "$work/logs" ] || fail "logs were made for a refused fleet file"
    printf 'address,label\n127.0.0.3,a\n127.000.000.003,b\n' > "$work/site.csv"
    (run_fleet --answer yes --restart no)
    expect_status $? 2
    expect_err "site.csv:3: address: 127.000.000.003 is the router of line 2 too, given there as 127.0.0.3"
    # A package whose firmware files are not beside it stops the fleet before any router.
    mkdir "$work/lonely" && cp "$package" "$work/lonely/"
    printf 'address,package\n127.0.0.2,\n127.0.0.3,%s\n' "$work/lonely/vx500-240.ini" > "$work/site.csv"
    (run_fleet --answer yes --restart no)
    expect_status $? 2
    expect_err "site.csv:3: package: $work/lonely/vx500-240.ini: no file vx5-240.rez in $work/lonely/"
    [ ! -e "$work/logs" ] || fail "logs were made for a refused package"
    printf 'address,password_env\n127.0.0.2,NO_SUCH_FLEET_VARIABLE\n' > "$work/site.csv"
    (run_fleet --answer yes --restart no)
    expect_status $? 2
    expect_err "site.csv:2: password_env: the environment variable NO_SUCH_FLEET_VARIABLE is not set"
    (run_fleet --answer yes)
    expect_status $? 2
    expect_err "--fleet needs --restart yes or --restart no"
    # A variable that is set but empty would fail every login, and lock accounts.
    printf 'address,password_env\n127.0.0.2,FLEET_EMPTY_PW\n' > "$work/site.csv"
    (FLEET_EMPTY_PW='' run_fleet --answer yes --restart no)
    expect_status $? 2
    expect_err "site.csv:2: password_env: the environment variable FLEET_EMPTY_PW is empty"
    printf 'address,label\n127.0.0.2,a\n127.0.0.3,\xff\n' > "$work/site.csv"
    (run_fleet --answer yes --restart no)
    expect_status $? 2
    expect_err "site.csv:3: neither UTF-8 nor Shift-JIS (CP932) text"
    [ ! -e "$work/logs" ] || fail "logs were made for a refused fleet file"
    # A TFTP port another program holds stops the fleet before any router is contacted.
    printf 'address\n127.0.0.2\n' > "$work/site.csv"
    python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", int(sys.argv[1])))
open(sys.argv[2], "w").close(); time.sleep(60)' "$uport" "$work/bound" &
    holder=$!
    pids+=("$holder")
    for _ in $(seq 100); do [ -e "$work/bound" ] && break; sleep 0.1; done
    (run_fleet --answer yes --restart no)
    expect_status $? 1
    expect_err "morvane-cli: the TFTP port $uport cannot be opened"
    kill "$holder"
    # The report's place and the open-file limit are checked before any router is contacted
    # (none runs here: a contact would end in a failed install, exit status 1).
    { echo address; for n in 2 3 4 5 6 7 8 9; do echo "127.0.0.$n"; done; } > "$work/site.csv"
    (run_fleet --answer yes --restart no --report "$work/missing/report.json")
    expect_status $? 2
    expect_err "--report $work/missing/report.json: no folder $work/missing"
    [ ! -e "$work/logs" ] || fail "logs were made for a run refused for its report"
    (ulimit -n 64 && run_fleet --answer yes --restart no --parallel 8)
    expect_status $? 2
    expect_err "--parallel 8: 8 installs at once need about 80 open files, and this process may open 64 (ulimit -n); give --parallel 5 or less"
    [ ! -e "$work/logs" ] || fail "logs were made for a run refused for its open-file limit"
    ;;
  hangup)
    setup_pair
    run_fleet --answer yes --restart no --parallel 1 &
    pid=$!
    wait_out "本社-1: [3/5]" "$pid"
    # A second run on the same TFTP port is refused and makes no folder.
    FLEET_PW=x "$cli" --fleet "$work/site.csv" --tftp-port "$uport" --password-env FLEET_PW --answer yes \
      --restart no --log-dir "$work/logs2/run" "$package" >"$work/out2" 2>"$work/err2" </dev/null
    second=$?
    [ "$second" -eq 2 ] || { kill "$pid"; fail "second run on the same TFTP port: exit status $second"; }
    grep -qF "another morvane-cli run serves TFTP on port $uport" "$work/err2" || { kill "$pid"; fail "$(cat "$work/err2")"; }
    [ ! -e "$work/logs2" ] || { kill "$pid"; fail "the refused second run made its log folder"; }
    kill -HUP "$pid"
    wait "$pid"
    expect_status $? 4
    summary_row 本社-1 "interrupted +[0-9]"
    summary_row 本社-2 "interrupted \(not started\)"
    expect_out "morvane-cli: fleet interrupted (exit status 4)"
    expect_pair_interrupted
    ;;
  pipe)
    # Standard output is a pipe whose reader goes away in the middle of the first install.
    setup_pair
    mkfifo "$work/pipe"
    cat "$work/pipe" > "$work/out" &
    reader=$!
    fleet_out=$work/pipe run_fleet --answer yes --restart no --parallel 1 &
    pid=$!
    wait_out "本社-1: [3/5]" "$pid"
    kill "$reader"
    wait "$pid"
    expect_status $? 4
    expect_pair_interrupted
    ;;
  other)
    # A router that fetches from another of its addresses (127.0.0.12) than the one it is
    # listed by, installed first as the canary, then the other router.
    scenario fetcher normal.ini
    printf '\n[tftp]\nsource = 127.0.0.12\n' >> "$work/fetcher.ini"
    scenario clean normal.ini
    start_router 2 fetcher
    start_router 3 clean
    wait_routers 2
    printf 'label,address\nfetcher,127.0.0.2\nclean,127.0.0.3\n' > "$work/site.csv"
    (run_fleet --answer yes --restart no --canary 1)
    expect_status $? 0
    for name in fetcher clean; do
      summary_row "$name" "installed +[0-9]"
      for f in vx5-240.rez vx5-240-01.paz vx5-240.hlp; do
        cmp -s "$src/examples/package/$f" "$work/flash-$name/$f" || fail "$name: $f not stored byte for byte"
      done
    done
    grep -q "load of vx5-240.rez: " "$work/sim-fetcher.log" || fail "fetcher: no load ended"
    for f in vx5-240.rez vx5-240-01.paz vx5-240.hlp; do
      grep -qF "\"$f\" from 127.0.0.12:" "$work/logs/fleet-tftp.log" 2>/dev/null &&
        grep -F "\"$f\" from 127.0.0.12:" "$work/logs/fleet-tftp.log" | grep -qF "served to the install of 127.0.0.2" ||
        fail "no hand-over of $f logged: $(cat "$work/logs/fleet-tftp.log" 2>/dev/null)"
    done
    # The canary ended before the other router was started.
    python3 - "$work/out" <<'PY' || fail "the second router started before the canary ended"
import sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
canary_end = next(i for i, l in enumerate(lines) if l.startswith("fetcher: installed (exit status 0)"))
other_first = next(i for i, l in enumerate(lines) if l.startswith("clean: "))
assert canary_end < other_first, (canary_end, other_first)
PY
    ;;
  waves)
    # One at a time with a failure limit of one: the router of another model fails first, and
    # the two after it never start.
    scenario model normal.ini 's/^product = .*/product = VX900/'
    scenario clean normal.ini
    cp "$work/clean.ini" "$work/clean2.ini"
    start_router 2 model
    start_router 3 clean
    start_router 4 clean2
    wait_routers 3
    printf 'label,address\nmodel,127.0.0.2\nclean,127.0.0.3\nclean2,127.0.0.4\n' > "$work/site.csv"
    (run_fleet --answer yes --restart no --parallel 1 --max-failures 1)
    expect_status $? 1
    summary_row model "failed: 機種チェック +[0-9]"
    summary_row clean "not started \(failure limit\) +-"
    summary_row clean2 "not started \(failure limit\) +-"
    grep -q "^clean2: not started (failure limit)" "$work/out" || fail "no event line of a router held back"
    for name in clean clean2; do
      ! grep -q "telnet from" "$work/sim-$name.log" || fail "$name was contacted"
    done
    python3 - "$work/report.json" <<'PY' || fail "report: $(cat "$work/report.json")"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
assert (r["outcome"], r["exit_status"]) == ("failure", 1), r
assert (r["installed"], r["failed"], r["refused"], r["interrupted"], r["not_started"]) == (0, 1, 0, 0, 2), r
held = [x for x in r["routers"] if x["label"] == "clean2"][0]
assert held["outcome"] == "not started (failure limit)" and held["report"]["outcome"] == "not started", held
PY
    ;;
  restart)
    # The restart answered yes: each router is awaited and what runs then read. Transfer-first
    # deletes the old files only where the new release came up.
    scenario new normal.ini
    scenario old normal.ini
    printf '\n[faults]\nrestart_boots_old = yes\n' >> "$work/old.ini"
    scenario gone normal.ini
    printf '\n[faults]\nrestart_gone = yes\n' >> "$work/gone.ini"
    start_router 2 new
    start_router 3 old
    start_router 4 gone
    wait_routers 3
    printf 'label,address\nnew,127.0.0.2\nold,127.0.0.3\ngone,127.0.0.4\n' > "$work/site.csv"
    (run_fleet --answer yes --restart yes --restart-wait 30 --order transfer-first)
    expect_status $? 1
    summary_row new "installed +[0-9]"
    summary_row old "failed: after restart the router runs 2.3.0 patch 01, not the package's 2.4.0 patch 01; the old files stay on the flash +[0-9]"
    summary_row gone "failed: after restart the router did not come back within 30 s; the old files stay on the flash +[0-9]"
    grep -q "^gone: \[info\] waiting for the router to come back: [0-9]* s of 30 s$" "$work/out" || fail "no line on the wait"
    for name in new old gone; do
      sed -n 's/^routersim [0-9:]* session [0-9]*: //p' "$work/sim-$name.log" >"$work/sent-$name"
      grep -qx "restart reb" "$work/sent-$name" || fail "$name was not restarted"
      before=$(sed '/^restart reb$/q' "$work/sent-$name" | grep -c '^del file=')
      after=$(sed '1,/^restart reb$/d' "$work/sent-$name" | tr '\n' ' ' | grep -o 'del file=[^ ]*' | tr '\n' ' ')
      [ "$before" -eq 0 ] || fail "$name: old files deleted before the restart"
      expected=""
      [ "$name" = new ] && expected="del file=old.hlp del file=old.rez "
      [ "$after" = "$expected" ] || fail "$name: deleted after the restart: \"$after\""
    done
    python3 - "$work/report.json" <<'PY' || fail "report: $(cat "$work/report.json")"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
assert (r["installed"], r["failed"]) == (1, 2), r
a = {x["label"]: x["report"]["after_restart"] for x in r["routers"]}
assert a["new"]["matched"] and a["new"]["deferred_deleted"] and a["new"]["release"] == "2.4.0", a["new"]
assert not a["old"]["matched"] and a["old"]["release"] == "2.3.0" and not a["old"]["deferred_deleted"], a["old"]
assert not a["gone"]["back"] and a["gone"]["waited_seconds"] >= 30, a["gone"]
for x in r["routers"]:
    assert x["report"]["router_before"]["version"] == "2.3.0", x
    assert x["report"]["after_restart"]["deferred_deletions"] == ["old.hlp", "old.rez"], x
PY
    no_password_anywhere
    ;;
  interrupt)
    setup_mixed
    # One at a time, so that the later routers are still waiting when the run is interrupted.
    run_fleet --answer yes --restart no --parallel 1 &
    pid=$!
    for _ in $(seq 600); do grep -qF "clean: [3/5]" "$work/out" 2>/dev/null && break; sleep 0.1; done
    grep -qF "clean: [3/5]" "$work/out" || { kill "$pid"; fail "the first install never reached the transfer"; }
    # A router of the fleet that asks for a file before its install has started is refused as
    # one of the fleet, not as a stranger.
    python3 - "$uport" <<'PY' || { kill "$pid"; fail "no refusal of the early read request"; }
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.9", 0))
s.settimeout(60)
s.sendto(b"\0\1early.rez\0octet\0", ("127.0.0.1", int(sys.argv[1])))
reply, _ = s.recvfrom(1024)
assert reply[:2] == b"\0\5", reply
PY
    kill -TERM "$pid"
    wait "$pid"
    expect_status $? 4
    summary_row clean "interrupted +[0-9]"
    # One at a time: none of the others had started.
    for name in model flash secure drop serial - clean3; do summary_row "$name" "interrupted \(not started\)"; done
    grep -E '^\[fleet\] TFTP: read request for "early\.rez" from 127\.0\.0\.9:[0-9]+, whose install is not waiting for a fetch: refused$' \
      "$work/err" >/dev/null || fail "the early read request was not logged as one of a router of the fleet"
    [ -s "$work/logs/clean/debug.log" ] || fail "clean: no debug.log after the interruption"
    # The TFTP port is closed.
    ! ss -Hun "( sport = :$uport )" | grep -q . || fail "the TFTP port is still open"
    expect_out "morvane-cli: fleet interrupted (exit status 4)"
    no_password_anywhere
    ;;
esac
# The summary the run ended with, for the test's log.
[ -e "$work/out" ] && sed -n '/^label /,$p' "$work/out"
echo "PASS ($case)"
