# The compaction wait window by keyboard alone: it holds the keyboard while the router compacts
# its flash, and Escape (on Windows also Alt+F4) asks the exit question from it: No leaves the
# wait as it was, Yes ends the program with its status log.
. "$(dirname "$0")/lib.sh"

# A compaction that does not end, with an estimate long enough that the wait never runs out here.
sed 's/^compaction = .*/compaction = 1200/' "$GUI_SOURCE/examples/router/endless-compaction.ini" \
    >"$GUI_WORK/endless.ini"
gui_start_router "$GUI_WORK/endless.ini"
gui_keys_to_status
GUI_WAIT=120 gui_wait_window 情報
gui_expect_focus 情報

gui_key Escape
gui_answer_box 確認 n
gui_expect_focus 情報
if [ "$GUI_SYSTEM" = wine ]; then
    gui_key alt+F4
    gui_answer_box 確認 n
    gui_expect_focus 情報
fi
_gui_find インストール状況 >/dev/null || gui_fail "the status window has gone"
gui_key Escape
gui_answer_box 確認 y
gui_expect_exit 0
ls "$GUI_WORK"/[0-9]*_[0-9]*.log >/dev/null 2>&1 || gui_fail "no status log was written"
echo "the exit question was reached from the wait window by the keyboard"
