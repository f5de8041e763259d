# The connection window by keyboard alone: it opens with the focus in the address field, so that
# an address typed at once is kept and Enter checks it (OK) and opens the login window; Escape
# there (キャンセル) brings the connection window back with the focus in the address field
# again. The serial settings window is reached by the arrows and Tab; Escape closes it
# (キャンセル) and so does Enter (OK). Escape in the connection window asks the exit question.
. "$(dirname "$0")/lib.sh"

gui_keys_to_connection "$(gui_path "$GUI_SOURCE/examples/package/vx500-240.ini")"
gui_type 127.0.0.2
gui_key Return
GUI_WAIT=60 gui_wait_window ﾛｸﾞｲﾝ
gui_key Escape
gui_wait_gone ﾛｸﾞｲﾝ
gui_wait_window インストール方法の選択
gui_expect_focus インストール方法の選択

# The keys reach the address field: emptied, Enter meets the empty-address message.
gui_key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace Return
gui_answer_box 入力エラー Return
gui_type 127.0.0.2
gui_key Return
GUI_WAIT=60 gui_wait_window ﾛｸﾞｲﾝ
gui_key Escape
gui_wait_gone ﾛｸﾞｲﾝ
gui_wait_window インストール方法の選択

# The serial path by the arrows, then 設定 (enabled with it) by Tab and Space.
gui_key shift+Tab Down Tab space
gui_wait_window ｼﾘｱﾙﾎﾟｰﾄの設定
gui_expect_focus ｼﾘｱﾙﾎﾟｰﾄの設定
gui_key Escape
gui_wait_gone ｼﾘｱﾙﾎﾟｰﾄの設定
gui_expect_focus インストール方法の選択
gui_key space
gui_wait_window ｼﾘｱﾙﾎﾟｰﾄの設定
gui_key Return
gui_wait_gone ｼﾘｱﾙﾎﾟｰﾄの設定
gui_expect_focus インストール方法の選択

gui_key Escape
gui_answer_box 確認 y
gui_expect_exit 0
echo "the address typed at once opened the login window; Escape and Enter closed the windows"
