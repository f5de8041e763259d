# A run that fails: the router is of another model than the package's. After the error box the
# Windows program ends by itself with status 1 (no exit question) and leaves the debug log of
# everything the router sent.
. "$(dirname "$0")/lib.sh"

sed 's/^product = .*/product = VX900/' "$GUI_SOURCE/examples/router/normal.ini" >"$GUI_WORK/vx900.ini"
grep -q '^product = VX900' "$GUI_WORK/vx900.ini" || gui_fail "the router scenario names no product to change"
wine_gui_start_router "$GUI_WORK/vx900.ini"
gui_walk_to_connection --telnet-port "$WINE_GUI_TELNET_PORT" --tftp-port "$WINE_GUI_TFTP_PORT" \
    "$(wine_gui_path "$GUI_SOURCE/examples/package/vx500-240.ini")"
gui_enter_address 127.0.0.2
GUI_WAIT=60 gui_log_in friend

GUI_WAIT=120 gui_answer_box 機種チェック Return
gui_expect_exit 1
[ -s "$GUI_WORK/debug.log" ] || gui_fail "no debug log after the failure"
grep -q "VX900" "$GUI_WORK/debug.log" || gui_fail "the debug log does not hold what the router sent"
echo "failed as it must: status 1, the debug log written"
