# A failed install as an operator meets it: the package is for a VX500, the simulated router
# on lab ports is a VX130. Through the wizard and the login to the model check's box; once it
# is answered the program closes by itself and must end with status 1, so that a script or a
# desktop launcher can tell. The status window had shown nothing yet, so there is no status log,
# but the debug log holds the router's replies that led there.
. "$(dirname "$0")/lib.sh"

routersim="$(dirname "$GUI_PROGRAM")/tools/routersim/routersim"
[ -x "$routersim" ] || gui_fail "no simulated router at $routersim"

sim_pid=
for attempt in 1 2 3 4 5; do
    telnet_port=$((20000 + RANDOM % 20000))
    tftp_port=$((telnet_port + 1))
    "$routersim" --scenario "$GUI_SOURCE/examples/router/vx130.ini" --listen "127.0.0.2:$telnet_port" \
        --tftp-port "$tftp_port" --tftp-server 127.0.0.1 2>"$GUI_WORK/routersim.err" &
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

# The system check finds a model the package is not for.
GUI_WAIT=60 gui_answer_box 機種チェック Return
gui_expect_exit 1
[ -e "$GUI_WORK/debug.log" ] || gui_fail "no debug log after the failure"
grep -q "VX130" "$GUI_WORK/debug.log" || gui_fail "the debug log does not hold the router's system reply"
echo "the failed install ended with status 1 and its debug log"
