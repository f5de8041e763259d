# The login window by keyboard alone, against the simulated router: it opens with the focus in
# the password field, so that a password typed at once is sent with Enter; after a wrong one the
# focus is in the user name field and Tab selects the password; the right one opens the status
# window, where Escape (終了 is disabled while the install runs) asks the exit question: No lets
# the install go on, Yes ends the program (while the router's file lists are read, the status
# window holds no text yet: no log is written).
. "$(dirname "$0")/lib.sh"

gui_start_router "$GUI_SOURCE/examples/router/normal.ini"
gui_keys_to_connection --telnet-port "$GUI_TELNET_PORT" --tftp-port "$GUI_TFTP_PORT" \
    "$(gui_path "$GUI_SOURCE/examples/package/vx500-240.ini")"
gui_type 127.0.0.2
gui_key Return
GUI_WAIT=60 gui_wait_window ﾛｸﾞｲﾝ
gui_type wrong
gui_key Return
GUI_WAIT=60 gui_answer_box ログインエラー Return
gui_expect_focus ﾛｸﾞｲﾝ
gui_key Tab
gui_type friend
gui_key Return
GUI_WAIT=60 gui_wait_window インストール状況

gui_key Escape
gui_answer_box 確認 n
gui_expect_focus インストール状況
gui_key Escape
gui_answer_box 確認 y
gui_expect_exit 0
[ -e "$GUI_WORK/debug.log" ] && gui_fail "a debug log was written although nothing failed"
echo "logged in with the keys alone; Escape asked the exit question while the install ran"
