# A whole install as an operator runs it, against the simulated router on lab ports: the
# connection window (a malformed address first, then the router's, typed with a stray
# letter the field drops), the echo check, the login window, the status window through the
# restart question to the completion message, then 終了 and the exit question. The program
# must end with status 0 and nothing on stderr, leaving its status log.
. "$(dirname "$0")/lib.sh"

gui_start_router "$GUI_SOURCE/examples/router/normal.ini"
gui_walk_to_connection --telnet-port "$GUI_TELNET_PORT" --tftp-port "$GUI_TFTP_PORT" \
    "$GUI_SOURCE/examples/package/vx500-240.ini"

gui_enter_address "127.0.0"
gui_answer_box 入力エラー Return
# The refused text is selected: what is typed now replaces it.
gui_type "127.0.x0.2"
gui_key Return

# The router answers the echo: the login window, with the focus in the password field.
gui_log_in friend

GUI_WAIT=60 gui_wait_window インストール状況
_gui_find インストール方法の選択 >/dev/null && gui_fail "the connection window is still shown"
_gui_find ﾛｸﾞｲﾝ >/dev/null && gui_fail "the login window is still shown"

# The install runs to its end; no reboot, so that the router stays as it is.
GUI_WAIT=240 gui_answer_box インストール完了 n
GUI_WAIT=60 gui_answer_box 情報 Return

gui_click_button インストール状況 終了
gui_answer_box 確認 y
gui_expect_exit 0
ls "$GUI_WORK"/??????_??????.log >/dev/null 2>&1 || gui_fail "no status log was written"
[ -e "$GUI_WORK/debug.log" ] && gui_fail "a debug log was written after a successful install"
grep -q "File transfer successfully completed." "$GUI_WORK"/??????_??????.log ||
    gui_fail "the status log does not hold the router's transfer report"
# The router's flash holds the package's files byte for byte.
for f in vx5-240.rez vx5-240-01.paz vx5-240.hlp; do
    cmp -s "$GUI_SOURCE/examples/package/$f" "$GUI_WORK/flash/$f" || gui_fail "$f differs on the router's flash"
done
grep -q "Login incorrect\|locked" "$GUI_WORK/routersim.err" && gui_fail "the router saw a failed login"
echo "installed, ended with status 0 and an empty stderr"
