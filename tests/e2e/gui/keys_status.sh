# The status window by keyboard alone, as on Windows: a whole install against the simulated
# router, reached with the keys alone, and every box of the status window hands the keyboard
# back to it, also after the transfer window has come and gone. Once the completion message is
# answered, Escape, Enter and Space each press 終了 (the exit question: No twice, then Yes).
. "$(dirname "$0")/lib.sh"

gui_start_router "$GUI_SOURCE/examples/router/normal.ini"
gui_keys_to_status

# The restart question comes after the transfer windows have closed.
GUI_WAIT=240 gui_answer_box インストール完了 n
GUI_WAIT=60 gui_answer_box 情報 Return
gui_expect_focus インストール状況

gui_key Escape
gui_answer_box 確認 n
gui_expect_focus インストール状況
gui_key Return
gui_answer_box 確認 n
gui_expect_focus インストール状況
gui_key space
gui_answer_box 確認 y
gui_expect_exit 0
echo "every box handed the keyboard back to the status window; Escape, Enter and Space pressed 終了"
