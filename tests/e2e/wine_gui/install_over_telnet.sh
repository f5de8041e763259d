# A whole install by the Windows program against the Linux simulated router on loopback lab
# ports: the package and plan windows, the connection window (the router's address, typed with
# a stray letter the field drops), the login window, the status window through the restart
# question to the completion message, then 終了 and はい. The program must end with status 0 and
# nothing on stderr, leave its status log with the router's transfer report and no debug log,
# and the router's flash must hold the package byte for byte.
. "$(dirname "$0")/lib.sh"

wine_gui_start_router "$GUI_SOURCE/examples/router/normal.ini"
gui_walk_to_connection --telnet-port "$WINE_GUI_TELNET_PORT" --tftp-port "$WINE_GUI_TFTP_PORT" \
    "$(wine_gui_path "$GUI_SOURCE/examples/package/vx500-240.ini")"
gui_enter_address "127.0.x0.2"

# The router answers the echo: the login window, with the focus in the password field.
GUI_WAIT=60 gui_log_in friend

GUI_WAIT=60 gui_wait_window インストール状況
_gui_find ﾛｸﾞｲﾝ >/dev/null && gui_fail "the login window is still shown"

# The install runs to its end; no reboot, so that the router stays as it is.
GUI_WAIT=240 gui_answer_box インストール完了 n
GUI_WAIT=60 gui_answer_box 情報 Return

gui_click_button インストール状況 終了
gui_answer_box 確認 y
gui_expect_exit 0
ls "$GUI_WORK"/[0-9]*_[0-9]*.log >/dev/null 2>&1 || gui_fail "no status log was written"
[ -e "$GUI_WORK/debug.log" ] && gui_fail "a debug log was written after a successful install"
grep -q "File transfer successfully completed." "$GUI_WORK"/[0-9]*_[0-9]*.log ||
    gui_fail "the status log does not hold the router's transfer report"
for f in vx5-240.rez vx5-240-01.paz vx5-240.hlp; do
    cmp -s "$GUI_SOURCE/examples/package/$f" "$GUI_WORK/flash/$f" || gui_fail "$f differs on the router's flash"
done
echo "installed, ended with status 0 and an empty stderr"
