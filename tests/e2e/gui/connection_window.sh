# The connection window as an operator meets it: the address field takes only digits and dots,
# a malformed address is refused and selected for retyping, the serial settings open with the
# serial path, the hidden corner click opens the TFTP settings, whose OK reports a word in the
# retry field; Cancel and the exit question end the program cleanly.
. "$(dirname "$0")/lib.sh"

gui_walk_to_connection --telnet-port 2323 --tftp-port 6969 "$GUI_SOURCE/examples/package/vx500-240.ini"

# The address field: letters and blanks are dropped, Enter runs OK, the bad text comes back
# selected, so that typing replaces it.
gui_enter_address "1.2a. 3."
gui_answer_box 入力エラー Return
gui_type "0.0.0.0"
gui_key Return
gui_answer_box 入力エラー Return
gui_expect_focus インストール方法の選択

# The serial path enables its settings button.
gui_click インストール方法の選択 30 92
gui_click_button インストール方法の選択 設定
gui_wait_window ｼﾘｱﾙﾎﾟｰﾄの設定
gui_click_button ｼﾘｱﾙﾎﾟｰﾄの設定 OK
gui_wait_gone ｼﾘｱﾙﾎﾟｰﾄの設定

# Shift+Ctrl+Alt and a click in the top-left corner.
gui_wait_window インストール方法の選択
xdotool mousemove --window "$GUI_WINDOW" 1 1 keydown shift+ctrl+alt click 1 keyup shift+ctrl+alt ||
    gui_fail "cannot click the corner"
gui_wait_window "TFTP サーバ設定"
gui_click "TFTP サーバ設定" 134 38
gui_key ctrl+a
gui_type "four"
gui_click_button "TFTP サーバ設定" OK
gui_answer_box Tessarine Return
gui_wait_window "TFTP サーバ設定"
gui_click_button "TFTP サーバ設定" Cancel
gui_wait_gone "TFTP サーバ設定"

gui_click_button インストール方法の選択 キャンセル
gui_answer_box 確認 y
gui_expect_exit 0
echo "ended with status 0 and an empty stderr"
