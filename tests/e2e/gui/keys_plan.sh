# The plan window by keyboard alone: it opens with the focus on 次へ, the next step, so that
# Enter goes on to the connection window; every show starts there again; Escape asks the exit
# question (キャンセル), and No leaves the window as it was.
. "$(dirname "$0")/lib.sh"

gui_start "$(gui_path "$GUI_SOURCE/examples/package/vx500-240.ini")"
gui_wait_window 製品の選択
gui_key Return
gui_wait_window インストール内容
gui_expect_focus インストール内容
gui_key Escape
gui_answer_box 確認 n
gui_expect_focus インストール内容
gui_key Return
gui_wait_window インストール方法の選択

# Back from the connection window (戻る follows the address field), and on again with Enter.
gui_key Tab Return
gui_wait_window インストール内容
gui_key Return
gui_wait_window インストール方法の選択
gui_key Tab Return
gui_wait_window インストール内容
gui_key Escape
gui_answer_box 確認 y
gui_expect_exit 0
echo "Enter went on from every show of the plan window; Escape asked the exit question"
