# A second start while the exit question or the file dialog is open brings forward what the
# operator has to answer, not the wizard window that would hide it.
. "$(dirname "$0")/lib.sh"

second_start_raises() {
    gui_start_again "$GUI_SOURCE/examples/package/vx500-240.ini"
    [ "$GUI_AGAIN_STATUS" -eq 0 ] || gui_fail "the second start ended with status $GUI_AGAIN_STATUS"
    [ -z "$GUI_AGAIN_ERR" ] || gui_fail "the second start said: $GUI_AGAIN_ERR"
    sleep 0.5
    [ "$(gui_top_title)" = "$1" ] || gui_fail "after the second start '$(gui_top_title)' is on top, not '$1'"
    [ "$(gui_focused_title)" = "$1" ] || gui_fail "after the second start '$(gui_focused_title)' has the focus, not '$1'"
}

gui_start "$GUI_SOURCE/examples/package/vx500-240.ini"
gui_wait_window 製品の選択

gui_click_button 製品の選択 終了
gui_wait_window 確認
second_start_raises 確認
gui_answer_box 確認 n

gui_click_button 製品の選択 参照...
gui_wait_window 開く
second_start_raises 開く
gui_key Escape
gui_wait_gone 開く

# Nothing open over it: the wizard window itself comes forward.
second_start_raises 製品の選択

gui_click_button 製品の選択 終了
gui_answer_box 確認 y
gui_expect_exit 0
