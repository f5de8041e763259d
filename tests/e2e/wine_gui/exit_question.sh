# The operator ends the Windows program as usual: 終了, then the system's box: いいえ keeps it
# running, はい ends it with status 0 and nothing on stderr.
. "$(dirname "$0")/lib.sh"

gui_start "$(wine_gui_path "$GUI_SOURCE/examples/package/vx500-240.ini")"
gui_wait_window 製品の選択

gui_click_button 製品の選択 終了
gui_answer_box 確認 n
gui_wait_window 製品の選択

gui_click_button 製品の選択 終了
gui_answer_box 確認 y
gui_expect_exit 0
echo "ended with status 0 and an empty stderr"
