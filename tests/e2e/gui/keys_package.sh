# The package window by keyboard alone: it opens with the focus in the path field, its text
# selected, so that a path typed at once replaces it, and Enter there reads the package (次へ);
# after a box the keyboard is back in the window; Escape asks the exit question (終了), and No
# leaves the window as it was.
. "$(dirname "$0")/lib.sh"

gui_start "$(gui_path "$GUI_WORK/none.ini")"
gui_wait_window 製品の選択
gui_expect_focus 製品の選択
gui_type "$(gui_path "$GUI_SOURCE/examples/package/vx500-240.ini")"
gui_key Return
gui_wait_window インストール内容

# Back (戻る is before 次へ in the tab order): the path field has the focus again, its text
# selected; a path that names no file is refused.
gui_key shift+Tab Return
gui_wait_window 製品の選択
gui_type "$(gui_path "$GUI_WORK/none.ini")"
gui_key Return
gui_answer_box 読み込みエラー Return
gui_expect_focus 製品の選択

gui_key Escape
gui_answer_box 確認 n
gui_expect_focus 製品の選択
gui_key Escape
gui_answer_box 確認 y
gui_expect_exit 0
echo "the path typed at once was read with Enter; Escape asked the exit question"
