# A whole install as an operator runs it, against the simulated router on lab ports: the
# connection window (a malformed address first, then the router's, typed with a stray
# letter the field drops), the echo check, the login window, the status window through the
# restart question to the completion message, then 終了 and the exit question. The program
# must end with status 0 and nothing on stderr, leaving its status log.
. "$(dirname "$0")/lib.sh"

routersim="$(dirname "$GUI_PROGRAM")/tools/routersim/routersim"
[ -x "$routersim" ] || gui_fail "no simulated router at $routersim"

# High ports, no privileges: the router's telnet port, and the port the program serves TFTP on.
sim_pid=
for attempt in 1 2 3 4 5; do
    telnet_port=$((20000 + RANDOM % 20000))
    tftp_port=$((telnet_port + 1))
    mkdir -p "$GUI_WORK/flash"
    "$routersim" --scenario "$GUI_SOURCE/examples/router/normal.ini" --listen "127.0.0.2:$telnet_port" \
        --tftp-port "$tftp_port" --tftp-server 127.0.0.1 --flash-dir "$GUI_WORK/flash" 2>"$GUI_WORK/routersim.err" &
    sim_pid=$!
    for _ in $(seq 50); do
        grep -q "listening on" "$GUI_WORK/routersim.err" 2>/dev/null && break
        kill -0 "$sim_pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -q "listening on" "$GUI_WORK/routersim.err" && break
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
    sim_pid=
done
[ -n "$sim_pid" ] || gui_fail "the simulated router did not start"
trap 'kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; _gui_cleanup' EXIT

gui_start --telnet-port "$telnet_port" --tftp-port "$tftp_port" "$GUI_SOURCE/examples/package/vx500-240.ini"
gui_wait_window 製品の選択
gui_click_button 製品の選択 次へ
gui_wait_window インストール内容
gui_click_button インストール内容 次へ
gui_wait_window インストール方法の選択

gui_click インストール方法の選択 244 132
gui_type "127.0.0"
gui_key Return
gui_answer_box 入力エラー Return
# The refused text is selected: what is typed now replaces it.
gui_type "127.0.x0.2"
gui_key Return

# The router answers the echo: the login window, with the focus in the password field.
gui_wait_window ﾛｸﾞｲﾝ
gui_type "friend"
gui_key Return

GUI_WAIT=60 gui_wait_window インストール状況
_gui_find インストール方法の選択 >/dev/null && gui_fail "the connection window is still shown"
_gui_find ﾛｸﾞｲﾝ >/dev/null && gui_fail "the login window is still shown"

# The install runs to its end; no reboot, so that the router stays as it is.
GUI_WAIT=240 gui_answer_box インストール完了 n
GUI_WAIT=60 gui_answer_box 情報 Return

gui_click_button インストール状況 終了
gui_answer_box 確認 y
gui_expect_exit 0
ls "$GUI_WORK"/*.log >/dev/null 2>&1 || gui_fail "no status log was written"
[ -e "$GUI_WORK/debug.log" ] && gui_fail "a debug log was written after a successful install"
grep -q "File transfer successfully completed." "$GUI_WORK"/[0-9]*_[0-9]*.log ||
    gui_fail "the status log does not hold the router's transfer report"
# The router's flash holds the package's files byte for byte.
for f in vx5-240.rez vx5-240-01.paz vx5-240.hlp; do
    cmp -s "$GUI_SOURCE/examples/package/$f" "$GUI_WORK/flash/$f" || gui_fail "$f differs on the router's flash"
done
grep -q "Login incorrect\|locked" "$GUI_WORK/routersim.err" && gui_fail "the router saw a failed login"
echo "installed, ended with status 0 and an empty stderr"
