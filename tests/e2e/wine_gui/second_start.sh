# A second start of the Windows program while the first runs ends at once (status 0) and brings
# forward what the operator has to answer: the open exit question, else the wizard window.
# Before each second start another program's window covers the screen and has the focus; the
# first program's window must come on top of it. (Where it gets the keyboard focus is left to
# the window manager under Wine, and the scenarios run without one: the Linux scenario checks
# the focus.)
. "$(dirname "$0")/lib.sh"

# Another Windows program's window over everything, with the foreground, until the check.
cover_pid=
cover() {
    "$WINE_GUI_RUN" "$WINE_GUI_PREFIX" "$WINE_GUI_COVER" >/dev/null 2>&1 &
    cover_pid=$!
    gui_wait_window cover
    [ "$(gui_top_title)" = cover ] || gui_fail "the covering window did not come on top"
}
uncover() {
    kill "$cover_pid" 2>/dev/null
    wait "$cover_pid" 2>/dev/null
    cover_pid=
    gui_wait_gone cover
}
trap '[ -n "$cover_pid" ] && kill "$cover_pid" 2>/dev/null; _wine_gui_cleanup' EXIT

second_start_raises() {
    cover
    gui_start_again "$(wine_gui_path "$GUI_SOURCE/examples/package/vx500-240.ini")"
    [ "$GUI_AGAIN_STATUS" -eq 0 ] || gui_fail "the second start ended with status $GUI_AGAIN_STATUS"
    [ -z "$GUI_AGAIN_ERR" ] || gui_fail "the second start said: $GUI_AGAIN_ERR"
    sleep 0.5
    [ "$(gui_top_title)" = "$1" ] || gui_fail "after the second start '$(gui_top_title)' is on top, not '$1'"
    uncover
}

gui_start "$(wine_gui_path "$GUI_SOURCE/examples/package/vx500-240.ini")"
gui_wait_window 製品の選択

gui_click_button 製品の選択 終了
gui_wait_window 確認
second_start_raises 確認
gui_focus 確認
gui_answer_box 確認 n

second_start_raises 製品の選択

gui_focus 製品の選択
gui_click_button 製品の選択 終了
gui_answer_box 確認 y
gui_expect_exit 0
