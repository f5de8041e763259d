# The status window by keyboard alone, as on Windows: a whole install against the simulated
# router, and every box of the status window hands the keyboard back to it, also after the
# transfer window has come and gone. Once the completion message is answered, Enter presses
# 終了 (the exit question, answered No), and after that box Space presses it again.
. "$(dirname "$0")/lib.sh"

expect_focus() {
    [ "$(gui_focused_title)" = "$1" ] || gui_fail "'$(gui_focused_title)' has the focus, not '$1'"
}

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
gui_type "127.0.0.2"
gui_key Return
gui_wait_window ﾛｸﾞｲﾝ
gui_type "friend"
gui_key Return
GUI_WAIT=60 gui_wait_window インストール状況

# The restart question comes after the transfer windows have closed.
GUI_WAIT=240 gui_answer_box インストール完了 n
GUI_WAIT=60 gui_answer_box 情報 Return
expect_focus インストール状況

# Enter presses 終了, which now has the focus; No keeps the program.
gui_key Return
gui_answer_box 確認 n
expect_focus インストール状況
gui_key space
gui_answer_box 確認 y
gui_expect_exit 0
echo "every box handed the keyboard back to the status window; Enter and Space pressed 終了"
