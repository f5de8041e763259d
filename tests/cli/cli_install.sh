#!/usr/bin/env bash
# morvane-cli as a script runs it: the program, its TFTP server and the simulated router as
# separate processes on loopback, on high ports, in real time.
#   cli_install.sh SOURCE_DIR CASE ROUTERSIM CLI...
# CASE: telnet, serial, refused, failure, interrupt, nopassword, usage, sameport, console, check,
# and restart-KIND-PATH: the check after the restart, KIND new (the new release comes up),
# old (the router comes back on its old release) or gone (it never comes back), PATH telnet
# or serial.
# CLI... is the command that runs morvane-cli: the program itself, or a launcher and its
# arguments before it (the Windows program under Wine: cmake/wine-run PREFIX morvane-cli.exe).
# Exit 77 (skipped) when this user may send no ICMP echo (the connection check needs one), or
# when the simulated router is not built.
set -u
src=$1 case=$2 sim=$3
shift 3
cli=("$@")
package=$src/examples/package/vx500-240.ini
password=friend-$RANDOM-secret
work=$(mktemp -d "${TMPDIR:-/tmp}/morvane-cli-$case.XXXXXX")
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  test_ports_release 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($case): $*"; echo "--- stdout"; cat "$work/out" 2>/dev/null; echo "--- stderr"; cat "$work/err" 2>/dev/null; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
  range=$(cat /proc/sys/net/ipv4/ping_group_range 2>/dev/null || echo "1 0")
  set -- $range
  gid=$(id -g)
  if ! { [ "$gid" -ge "$1" ] && [ "$gid" -le "$2" ]; }; then
    echo "SKIP: no ICMP echo for this user (root or net.ipv4.ping_group_range needed)"
    exit 77
  fi
fi

# shellcheck source=../ports.sh
. "$(dirname "$0")/../ports.sh"
tport=$(test_port)
uport=$(test_port)

# The router in good order, with a compaction of one second so that the run stays short.
scenario=$work/router.ini
sed -e 's/^compaction_run = .*/compaction_run = 1/' -e "s/^password = .*/password = $password/" \
  "$src/examples/router/normal.ini" > "$scenario"
case $case in
  refused) sed -i 's/^release = .*/release = 2.5.0/' "$scenario" ;;  # newer than the package
  failure) sed -i 's/^product = .*/product = VX900/' "$scenario" ;;  # not the package's model
  check) sed -i 's/^free = .*/free = 40000/' "$scenario" ;;  # room for the package only once the old files go
  restart-old-*) printf '\n[faults]\nrestart_boots_old = yes\n' >> "$scenario" ;;
  restart-gone-*) printf '\n[faults]\nrestart_gone = yes\n' >> "$scenario" ;;
esac

start_router() {  # [--log]: the router's log of what it was sent, in sim.err
  [ -x "$sim" ] || { echo "SKIP: no simulated router at $sim (it is built on Linux: build the debug preset first)"; exit 77; }
  quiet=--quiet
  [ "${1:-}" = --log ] && quiet=
  "$sim" --scenario "$scenario" --listen "127.0.0.2:$tport" --tftp-port "$uport" --tftp-server 127.0.0.1 \
    --pty "$work/console" $quiet 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do
    [ -e "$work/console" ] && ss -Htln "( sport = :$tport )" | grep -q . && return 0
    sleep 0.1
  done
  fail "the simulated router did not start: $(cat "$work/sim.err")"
}

run_cli() {  # extra options...; exec'd, so that "run_cli ... &" gives the program's own pid
  MORVANE_TEST_PW=$password exec "${cli[@]}" --address 127.0.0.2 --telnet-port "$tport" --tftp-port "$uport" \
    --password-env MORVANE_TEST_PW --log-dir "$work/logs" --report "$work/report.json" "$@" "$package" \
    >"$work/out" 2>"$work/err" </dev/null
}
run_cli_env_ports() {  # the lab ports from the variables instead of the options
  MORVANE_TEST_PW=$password MORVANE_TELNET_PORT=$tport MORVANE_TFTP_PORT=$uport exec "${cli[@]}" \
    --address 127.0.0.2 --password-env MORVANE_TEST_PW --log-dir "$work/logs" --report "$work/report.json" \
    "$@" "$package" >"$work/out" 2>"$work/err" </dev/null
}

expect_status() { [ "$1" -eq "$2" ] || fail "exit status $1, expected $2"; }
expect_out() { grep -qF -- "$1" "$work/out" || fail "no \"$1\" on stdout"; }
expect_err() { grep -qF -- "$1" "$work/err" || fail "no \"$1\" on stderr"; }
expect_logs() {  # status-log-count debug-log(yes|no)
  n=$(find "$work/logs" -name '??????_??????.log' 2>/dev/null | wc -l)
  [ "$n" -eq "$1" ] || fail "$n status logs, expected $1"
  if [ "$2" = yes ]; then [ -s "$work/logs/debug.log" ] || fail "no debug.log"
  else [ ! -e "$work/logs/debug.log" ] || fail "a debug.log after a run that did not fail"; fi
}
no_password_anywhere() {
  if grep -rqF -- "$password" "$work/out" "$work/err" "$work/logs" "$work/report.json" 2>/dev/null; then
    fail "the password shows in the output, the report or the logs"
  fi
}
expect_report() {  # outcome
  python3 - "$work/report.json" "$1" <<'PY' || fail "report: $(cat "$work/report.json")"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
assert r["outcome"] == sys.argv[2], r["outcome"]
PY
}

case $case in
  telnet|serial)
    start_router
    extra=(--answer yes --restart yes)
    [ "$case" = serial ] && extra+=(--serial "$work/console")
    (run_cli "${extra[@]}")
    expect_status $? 0
    for s in "[1/5] 1.ﾛｸﾞｲﾝ" "[3/5] 3.ﾌｧｰﾑｳｴｱﾌｧｲﾙの転送" "[5/5] 5.ｼｽﾃﾑの再起動" \
             "[transfer] vx5-240.rez 100% 6144/6144 bytes" "[transfer] vx5-240-01.paz 100%" \
             "[question] インストール完了" "[answer] はい" "[info]   バージョンアップが完了しました。" \
             "load file=vx5-240.rez server=127.0.0.1 dest=flash" "morvane-cli: completed (exit status 0)"; do
      expect_out "$s"
    done
    expect_logs 1 no
    # The router is told the address it reaches the PC at: this end of the telnet connection,
    # or over the serial console the end of the route to its address; the log's last line names it.
    if [ "$case" = telnet ]; then found_by=telnet_connection how="this end of the telnet connection" line="Telnet接続"
    else found_by=route_to_router how="this end of the route to the router" line="対象機器への経路"; fi
    expect_out "[info] the router fetches the files from 127.0.0.1 ($how)"
    # (The Windows program writes its logs in the ANSI code page.)
    last=$(tail -n 1 "$work"/logs/??????_??????.log)
    expected="TFTPサーバのアドレス: 127.0.0.1 (${line}のPC側アドレス)"
    { printf '%s' "$last" | grep -qF "$expected" ||
      printf '%s' "$last" | iconv -f CP932 -t UTF-8 2>/dev/null | grep -qF "$expected"; } ||
      fail "the status log does not end with the address: $last"
    expect_report success
    python3 - "$work/report.json" "$found_by" <<'PY' || fail "report: $(cat "$work/report.json")"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
assert r["tftp_server"] == {"address": "127.0.0.1", "found_by": sys.argv[2]}, r["tftp_server"]
assert r["router_before"] == {"model": "VX500", "version": "2.3.0", "patch": "01"}, r["router_before"]
assert [f["name"] for f in r["files_sent"]] == ["vx5-240.rez", "vx5-240-01.paz", "vx5-240.hlp"], r["files_sent"]
assert r["files_sent"][0]["bytes"] == 6144
assert r["questions"][-1]["title"] == "インストール完了" and r["questions"][-1]["answer"] == "yes"
assert len(r["logs"]) == 1
PY
    ;;
  refused)
    start_router
    # The router's port and the TFTP port from the variables, as the window program takes them.
    (run_cli_env_ports --answer no)
    expect_status $? 3
    expect_out "[question] バージョンチェック"
    expect_out "[answer] いいえ"
    # The status window has shown nothing yet (the system check's replies are not shown).
    expect_logs 0 no
    expect_report refused
    python3 - "$work/report.json" <<'PY' || fail "report: $(cat "$work/report.json")"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
# A release other than the package's still has its patch level reported.
assert r["router_before"] == {"model": "VX500", "version": "2.5.0", "patch": "01"}, r["router_before"]
PY
    ;;
  failure)
    # The package in a folder, and a password, with letters outside any single-byte code page:
    # a failure at the model check (exit 1), not a package left unread (2) or a refused login.
    password=パス-ü-$RANDOM
    sed -i "s/^password = .*/password = $password/" "$scenario"
    mkdir "$work/パッケージ ü"
    cp "$src"/examples/package/* "$work/パッケージ ü/"
    package="$work/パッケージ ü/vx500-240.ini"
    start_router
    (run_cli --answer yes)
    expect_status $? 1
    expect_err "[error] 機種チェック"
    # The status window had shown nothing yet: no status log, but the router's replies that
    # led to the failure are kept, and never the password.
    expect_logs 0 yes
    grep -q "VX900" "$work/logs/debug.log" || fail "the debug log does not hold the router's system reply"
    grep -qF -- "$password" "$work/logs/debug.log" && fail "the password is in the debug log"
    expect_report failure
    ;;
  check)
    start_router
    # Transfer-first cannot keep the old files beside the package: the check says it would stop.
    (run_cli --check --order transfer-first --quiet)
    expect_status $? 1
    for s in "  order         transfer-first (refused): refused: free flash 40000 bytes is short of" \
             "  would stop    容量チェック: Flashの空き容量が足りないため" "  outcome       could not be installed" \
             "morvane-cli: checked: could not be installed (exit status 1)"; do
      expect_out "$s"
    done
    # Auto takes delete-first; asks nothing, although no --answer was given.
    (run_cli --check)
    expect_status $? 0
    for s in "## Install order: delete-first (auto: free flash 40000 bytes is short of" \
             "  transfer      vx5-240.rez  6144 bytes" "  delete        old.hlp  5000 bytes" \
             "  outcome       could be installed" "morvane-cli: checked: could be installed (exit status 0)"; do
      expect_out "$s"
    done
    python3 - "$work/report.json" <<'PY' || fail "report: $(cat "$work/report.json")"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
c = r["check"]
assert c["installable"] is True and c["plan"]["name"] == "delete-first", c
assert c["plan"]["free_before"] == 40000 and r["security_mode"] == "off", c
assert [f["name"] for f in c["transfers"]] == ["vx5-240.rez", "vx5-240-01.paz", "vx5-240.hlp"], c
assert r["files_sent"] == [], r["files_sent"]
PY
    # The install then does what the check said, in that order.
    (run_cli --answer yes --restart no)
    expect_status $? 0
    expect_out "## Install order: delete-first (auto: free flash 40000 bytes is short of"
    python3 - "$work/report.json" <<'PY' || fail "report: $(cat "$work/report.json")"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
assert r["order"]["name"] == "delete-first", r["order"]
PY
    ;;
  interrupt)
    start_router
    run_cli --answer yes --restart no &
    pid=$!
    for _ in $(seq 600); do grep -qF "[3/5]" "$work/out" 2>/dev/null && break; sleep 0.1; done
    grep -qF "[3/5]" "$work/out" || { kill "$pid"; fail "the install never reached the transfer"; }
    kill -INT "$pid"
    wait "$pid"
    expect_status $? 4
    expect_out "morvane-cli: interrupted (exit status 4)"
    expect_logs 1 yes
    expect_report interrupted
    ;;
  nopassword)
    "${cli[@]}" --address 127.0.0.2 --answer yes "$package" >"$work/out" 2>"$work/err" </dev/null
    expect_status $? 2
    expect_err "no terminal to ask the password on: give it with --password-env VAR"
    "${cli[@]}" --address 127.0.0.2 --password-env MORVANE_NO_SUCH_VARIABLE_SET --answer yes "$package" \
      >"$work/out" 2>"$work/err" </dev/null
    expect_status $? 2
    expect_err "MORVANE_NO_SUCH_VARIABLE_SET (--password-env) is not set"
    MORVANE_TEST_PW='' "${cli[@]}" --address 127.0.0.2 --password-env MORVANE_TEST_PW --answer yes "$package" \
      >"$work/out" 2>"$work/err" </dev/null
    expect_status $? 2
    expect_err "MORVANE_TEST_PW (--password-env) is empty"
    MORVANE_TEST_PW=x "${cli[@]}" --address 127.0.0.2 --password-env MORVANE_TEST_PW "$package" \
      >"$work/out" 2>"$work/err" </dev/null
    expect_status $? 2
    expect_err "no terminal to ask the install's questions on"
    ;;
  usage)
    "${cli[@]}" --address 127.0.0.2 --baud 12345 "$package" >"$work/out" 2>"$work/err" </dev/null
    expect_status $? 2
    "${cli[@]}" --help >"$work/out" 2>"$work/err"
    expect_status $? 0
    expect_out "Exit status:"
    # A package file the package window refuses.
    printf '[Type]\nModel=VX500\n' > "$work/empty.ini"
    MORVANE_TEST_PW=x "${cli[@]}" --address 127.0.0.2 --password-env MORVANE_TEST_PW --answer yes \
      --tftp-port "$uport" --log-dir "$work/logs" "$work/empty.ini" >"$work/out" 2>"$work/err" </dev/null
    expect_status $? 2
    grep -q '^\[error\]' "$work/err" || fail "no error box for the refused package"
    expect_out "morvane-cli: refused by the package window (exit status 2)"
    # A package whose release file is not the size the package gives: refused before any
    # router is contacted.
    mkdir "$work/short"
    cp "$src"/examples/package/* "$work/short/"
    head -c 6000 "$src/examples/package/vx5-240.rez" > "$work/short/vx5-240.rez"
    MORVANE_TEST_PW=x "${cli[@]}" --address 127.0.0.2 --password-env MORVANE_TEST_PW --answer yes \
      --tftp-port "$uport" --log-dir "$work/logs" "$work/short/vx500-240.ini" >"$work/out" 2>"$work/err" </dev/null
    expect_status $? 2
    expect_err "バージョンアップ情報ファイルの記載と一致しません"
    expect_out "morvane-cli: refused by the install plan window (exit status 2)"
    # An address the connection window refuses.
    MORVANE_TEST_PW=x "${cli[@]}" --address 127.0.0.256 --password-env MORVANE_TEST_PW --answer yes \
      --tftp-port "$uport" --log-dir "$work/logs" --report "$work/report.json" "$package" \
      >"$work/out" 2>"$work/err" </dev/null
    expect_status $? 2
    expect_err "[error] 入力エラー"
    expect_out "morvane-cli: refused by the connection window (exit status 2)"
    python3 - "$work/report.json" <<'PY' || fail "report: $(cat "$work/report.json")"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
assert r["outcome"] == "usage" and r["refused_by"] == "the connection window", r
PY
    ;;
  sameport)
    start_router
    run_cli --answer yes --restart no &
    pid=$!
    for _ in $(seq 100); do grep -qF "[1/5]" "$work/out" 2>/dev/null && break; sleep 0.1; done
    MORVANE_TEST_PW=x "${cli[@]}" --address 127.0.0.3 --tftp-port "$uport" --password-env MORVANE_TEST_PW --answer yes \
      --log-dir "$work/logs2/run" "$package" >"$work/out2" 2>"$work/err2" </dev/null
    second=$?
    kill -INT "$pid"; wait "$pid"
    [ "$second" -eq 2 ] || fail "second run on the same TFTP port: exit status $second"
    grep -qF "another morvane-cli run serves TFTP on port $uport" "$work/err2" || fail "$(cat "$work/err2")"
    [ ! -e "$work/logs2" ] || fail "the refused second run made its log folder"
    # A report that could not be written is refused before the router is contacted, and the
    # log folder made for the run goes again.
    (run_cli --answer yes --restart no --log-dir "$work/logs3/run" --report "$work/missing/report.json")
    expect_status $? 2
    expect_err "--report $work/missing/report.json: no folder $work/missing"
    [ ! -e "$work/logs3" ] || fail "the refused run left its log folder"
    ;;
  console)
    # On a terminal (a console under Windows) the Japanese texts show as such, whatever the
    # console's code page.
    command -v script >/dev/null || { echo "SKIP: no script(1) to give the program a terminal"; exit 77; }
    printf '[Type]\nModel=VX500\n' > "$work/empty.ini"
    MORVANE_TEST_PW=x script -qec "$(printf '%q ' "${cli[@]}" --address 127.0.0.2 --password-env MORVANE_TEST_PW \
      --answer yes --tftp-port "$uport" --log-dir "$work/logs" "$work/empty.ini")" /dev/null >"$work/tty" </dev/null
    expect_status $? 2
    # Without the terminal's control sequences (a Windows console moves the cursor about).
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/tty" >"$work/out"
    expect_out "読み込みエラー"
    expect_out "バージョンアップ情報ファイルから必要な情報を読み込むことができませんでした。"
    ;;
  restart-*-*)
    # Transfer-first (the room is there) with the restart answered yes: the old files stay
    # until the new release is seen running after the restart.
    kind=${case#restart-}; kind=${kind%-*}; path=${case##*-}
    start_router --log
    extra=(--answer yes --restart yes --order transfer-first)
    [ "$path" = serial ] && extra+=(--serial "$work/console")
    [ "$kind" = gone ] && extra+=(--restart-wait 20)
    (run_cli "${extra[@]}")
    status=$?
    # What the router was sent, in order, from its log ("session N: COMMAND").
    sed -n 's/^routersim [0-9:]* session [0-9]*: //p' "$work/sim.err" >"$work/sent"
    grep -qx "restart reb" "$work/sent" || fail "the router was not restarted"
    deleted_before=$(sed '/^restart reb$/q' "$work/sent" | grep -c '^del file=')
    deleted_after=$(sed '1,/^restart reb$/d' "$work/sent" | grep -c '^del file=')
    [ "$deleted_before" -eq 0 ] || fail "old files deleted before the restart"
    expect_out "## Waiting for the router to come back after the restart (at most"
    expect_out "[info] waiting for the router to come back: "
    # The logins tried while the router was away are no failures of the run.
    ! grep -qF "通信エラー" "$work/err" || fail "a login tried while the router was away shows as an error"
    case $kind in
      new)
        expect_status $status 0
        expect_out "## After the restart: release 2.4.0, patch 01 runs (the package's: 2.4.0, patch 01)"
        expect_out "## The old files were deleted after the check: old.hlp, old.rez"
        expect_out "[info] after restart the router runs 2.4.0 patch 01; the old files were deleted after the check"
        expect_out "morvane-cli: completed (exit status 0)"
        [ "$(sed '1,/^restart reb$/d' "$work/sent" | grep '^del file=' | tr '\n' ' ')" = "del file=old.hlp del file=old.rez " ] ||
          fail "deleted after the restart: $(sed '1,/^restart reb$/d' "$work/sent" | grep '^del file=')"
        grep -qx "act flash comp" <(sed '1,/^restart reb$/d' "$work/sent") || fail "no compaction after the deletions"
        [ -z "$(cat "$work/err")" ] || fail "errors on a run that succeeded"
        expect_logs 1 no
        expect_report success
        ;;
      old)
        expect_status $status 1
        expect_out "## After the restart: release 2.3.0, patch 01 runs (the package's: 2.4.0, patch 01)"
        expect_out "## The old files stay on the flash: old.hlp, old.rez"
        expect_err "[error] バージョンチェック"
        expect_out "morvane-cli: failed: after restart the router runs 2.3.0 patch 01, not the package's 2.4.0 patch 01; the old files stay on the flash (exit status 1)"
        [ "$deleted_after" -eq 0 ] || fail "old files deleted although the new release does not run"
        expect_logs 1 yes
        expect_report failure
        ;;
      gone)
        expect_status $status 1
        expect_out "## After the restart: the router did not come back within 20 s"
        expect_err "[error] 応答エラー"
        expect_out "morvane-cli: failed: after restart the router did not come back within 20 s; the old files stay on the flash (exit status 1)"
        [ "$deleted_after" -eq 0 ] || fail "old files deleted although the router did not come back"
        expect_logs 1 yes
        expect_report failure
        ;;
    esac
    python3 - "$work/report.json" "$kind" <<'PY' || fail "report: $(cat "$work/report.json")"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
kind = sys.argv[2]
a = r["after_restart"]
assert r["router_before"] == {"model": "VX500", "version": "2.3.0", "patch": "01"}, r["router_before"]
assert a["deferred_deletions"] == ["old.hlp", "old.rez"], a
assert a["back"] == (kind != "gone") and a["matched"] == (kind == "new"), a
assert a["deferred_deleted"] == (kind == "new"), a
assert a["release"] == {"new": "2.4.0", "old": "2.3.0", "gone": None}[kind], a
if kind == "gone":
    assert a["wait_limit_seconds"] == 20 and a["waited_seconds"] >= 20, a
    assert [e["title"] for e in r["errors"]] == ["応答エラー"], r["errors"]
else:
    assert [e["title"] for e in r["errors"]] == ([] if kind == "new" else ["バージョンチェック"]), r["errors"]
PY
    ;;
  *) echo "unknown case $case"; exit 2 ;;
esac
no_password_anywhere
echo "ok ($case)"
