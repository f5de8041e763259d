# A failed install as an operator meets it: the package is for a VX500, the simulated router
# on lab ports is a VX130. Through the wizard and the login to the model check's box; once it
# is answered the program closes by itself and must end with status 1, so that a script or a
# desktop launcher can tell. The status window had shown nothing yet, so there is no status log,
# but the debug log holds the router's replies that led there.
. "$(dirname "$0")/lib.sh"

gui_start_router "$GUI_SOURCE/examples/router/vx130.ini"
gui_walk_to_status

# The system check finds a model the package is not for.
GUI_WAIT=60 gui_answer_box 機種チェック Return
gui_expect_exit 1
[ -e "$GUI_WORK/debug.log" ] || gui_fail "no debug log after the failure"
grep -q "VX130" "$GUI_WORK/debug.log" || gui_fail "the debug log does not hold the router's system reply"
ls "$GUI_WORK"/??????_??????.log >/dev/null 2>&1 && gui_fail "a status log was written, though the status window showed nothing"
echo "the failed install ended with status 1 and its debug log"
