# GUI scenarios: the real program on a virtual display, driven with real input events.
#
# A scenario is a bash script beside this file (tests/e2e/gui/NAME.sh); gui.cmake registers
# each one as the ctest entry gui_NAME, run as `bash NAME.sh PROGRAM SOURCE_DIR`. It starts
# with
#     . "$(dirname "$0")/lib.sh"      # starts Xvfb, a private runtime folder and work folder
#     gui_start "$GUI_SOURCE/examples/package/vx500-240.ini"
# and then clicks, types and answers as an operator would. Every step waits (at most
# GUI_WAIT seconds, 30 by default) and ends the scenario with a report when it fails; the
# report shows the program's stderr, the windows on the display and, where xwd and netpbm
# are installed, a picture of the screen in the work folder (kept when GUI_KEEP=1).
#
#   gui_start ARGS...             starts the program (in the work folder GUI_WORK) with ARGS
#   gui_start_again ARGS...       a second start of the program while the first runs; waits
#                                 for it to end and sets GUI_AGAIN_STATUS, GUI_AGAIN_ERR
#   gui_wait_window TITLE         waits until a window titled exactly TITLE is shown and sets
#                                 GUI_WINDOW to its id
#   gui_wait_gone TITLE           waits until no window titled TITLE is shown
#   gui_click_button TITLE CAPTION  clicks the button CAPTION of window TITLE, at the place
#                                 buttons.tsv gives for it (the windows have fixed layouts)
#   gui_click TITLE X Y           clicks at X,Y of the window's client area
#   gui_focus TITLE               gives the window the keyboard focus (no window manager here)
#   gui_key KEY...                presses keys (xdotool names: Return, Tab, alt+y, y, Escape)
#                                 in the window that has the focus
#   gui_type TEXT                 types TEXT into the focused control
#   gui_answer_box TITLE KEY      waits for the box TITLE, presses KEY in it (a Japanese box
#                                 answers its accelerator letter: y for はい(Y), n for いいえ(N);
#                                 Return presses the focused button), waits for it to close
#   gui_focused_title             prints the title of the window that has the keyboard focus
#   gui_top_title                 prints the title of the topmost shown window
#   gui_expect_exit [STATUS]      waits for the program to end; fails unless it ended with
#                                 STATUS (default 0) and wrote nothing to stderr
#   gui_shot TITLE FILE           saves a picture of the window (needs xwd and netpbm)
#   gui_fail TEXT                 ends the scenario with TEXT and the report
#   gui_expect_focus TITLE        fails unless the window TITLE has the keyboard focus
#   gui_path PATH                 prints PATH as the program takes it (the Windows program
#                                 under Wine: its Z:\ form)
#   GUI_SYSTEM                    linux, or wine for the Windows program (tests/e2e/wine_gui)
#
# The walk through the wizard that most scenarios share:
#   gui_start_router SCENARIO     starts the build's simulated router (tools/routersim beside
#                                 the program) with the router scenario file SCENARIO, telnet on
#                                 127.0.0.2, on free high ports, and sets GUI_TELNET_PORT and
#                                 GUI_TFTP_PORT (the port the program is to serve TFTP on); the
#                                 router's flash is GUI_WORK/flash, its stderr
#                                 GUI_WORK/routersim.err; it is ended with the scenario
#   gui_walk_to_connection ARGS...  starts the program with ARGS, presses 次へ in the package
#                                 and the plan window and waits for the connection window
#   gui_enter_address TEXT        clicks the connection window's address field, types TEXT and
#                                 presses Enter (OK)
#   gui_log_in PASSWORD           waits for the login window, types PASSWORD into its password
#                                 field (which has the focus) and presses Enter
#   gui_walk_to_status [PACKAGE]  the whole walk against the router of gui_start_router: starts
#                                 the program on its ports with PACKAGE (the example VX500
#                                 package by default), through the connection window with the
#                                 router's address and the login with its password, and waits
#                                 for the status window
#   gui_keys_to_connection ARGS...  as gui_walk_to_connection, with Enter alone: each window
#                                 must open with its next step under the keyboard
#   gui_keys_to_status [PACKAGE]  as gui_walk_to_status, with the keyboard alone: the address
#                                 typed as soon as the connection window shows
#
# Needs Xvfb and xdotool (scripts/bootstrap installs both). No window manager runs: windows
# stand where the program puts them, and the program itself hands the keyboard focus on.

set -u

GUI_PROGRAM=$(realpath "${1:?usage: NAME.sh PROGRAM SOURCE_DIR}")
GUI_SOURCE=$(realpath "${2:?usage: NAME.sh PROGRAM SOURCE_DIR}")
GUI_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
GUI_WAIT=${GUI_WAIT:-30}
GUI_WORK=$(mktemp -d "${TMPDIR:-/tmp}/morvane-gui.XXXXXX")
GUI_XVFB_PID=
GUI_PID=
GUI_STATUS=
GUI_WINDOW=
GUI_AGAIN_STATUS=
GUI_AGAIN_ERR=
GUI_ROUTER_PID=
GUI_TELNET_PORT=
GUI_TFTP_PORT=
GUI_SYSTEM=${GUI_SYSTEM:-linux}
GUI_ROUTERSIM=${GUI_ROUTERSIM-$(dirname "$GUI_PROGRAM")/tools/routersim/routersim}

_gui_cleanup() {
    if [ -n "$GUI_PID" ] && kill -0 "$GUI_PID" 2>/dev/null; then
        kill "$GUI_PID" 2>/dev/null
        wait "$GUI_PID" 2>/dev/null
    fi
    if [ -n "$GUI_ROUTER_PID" ]; then
        kill "$GUI_ROUTER_PID" 2>/dev/null
        wait "$GUI_ROUTER_PID" 2>/dev/null
    fi
    if [ -n "$GUI_XVFB_PID" ]; then
        kill "$GUI_XVFB_PID" 2>/dev/null
        wait "$GUI_XVFB_PID" 2>/dev/null
    fi
    test_ports_release
    if [ "${GUI_KEEP:-0}" = 1 ]; then echo "work folder kept: $GUI_WORK"; else rm -rf "$GUI_WORK"; fi
}
trap _gui_cleanup EXIT
# shellcheck source=../../ports.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../ports.sh"

gui_windows() {
    local w
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        printf '%s\t%s\t%s\n' "$w" "$(xdotool getwindowname "$w" 2>/dev/null)" \
            "$(xdotool getwindowgeometry "$w" 2>/dev/null | tr '\n' ' ')"
    done
}

gui_fail() {
    echo "FAIL: $*"
    echo "--- windows shown:"
    gui_windows
    echo "--- focus: $(gui_focused_title 2>/dev/null)"
    if command -v xwd >/dev/null && command -v xwdtopnm >/dev/null; then
        xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$GUI_WORK/screen.png" 2>/dev/null &&
            echo "--- screen: $GUI_WORK/screen.png (GUI_KEEP=1 keeps it)"
    fi
    local f
    for f in "$GUI_WORK"/*.err; do
        [ -e "$f" ] || continue
        echo "--- $(basename "$f"):"
        cat "$f"
    done
    exit 1
}

for _gui_tool in Xvfb xdotool xwininfo; do
    command -v "$_gui_tool" >/dev/null || gui_fail "$_gui_tool is missing (scripts/bootstrap installs it)"
done

# A display of this scenario alone: Xvfb picks a free number and tells it on a descriptor.
_gui_start_display() {
    local fifo="$GUI_WORK/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" 2>"$GUI_WORK/xvfb.log" &
    GUI_XVFB_PID=$!
    local i=0
    until [ -s "$fifo" ]; do
        kill -0 "$GUI_XVFB_PID" 2>/dev/null || { cat "$GUI_WORK/xvfb.log"; gui_fail "Xvfb did not start"; }
        i=$((i + 1))
        [ $i -gt $((GUI_WAIT * 10)) ] && gui_fail "Xvfb gave no display number"
        sleep 0.1
    done
    export DISPLAY=":$(head -n 1 "$fifo")"
}
_gui_start_display

# A runtime folder of this scenario alone: the single-instance lock meets no other program.
mkdir -m 700 "$GUI_WORK/run"
export XDG_RUNTIME_DIR="$GUI_WORK/run"
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
# Keep the session's settings and input methods out of the program's way.
unset QT_IM_MODULE XMODIFIERS SESSION_MANAGER
# A program built with the sanitizers reports leaks at its end; those of the system's libraries
# under the toolkit are not the program's, and must not fill its stderr.
export LSAN_OPTIONS="suppressions=$GUI_LIB_DIR/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

gui_start() {
    (cd "$GUI_WORK" && exec "$GUI_PROGRAM" "$@") >"$GUI_WORK/program.out" 2>"$GUI_WORK/program.err" &
    GUI_PID=$!
}

gui_start_again() {
    local err="$GUI_WORK/again.err"
    (cd "$GUI_WORK" && exec "$GUI_PROGRAM" "$@") >"$GUI_WORK/again.out" 2>"$err"
    GUI_AGAIN_STATUS=$?
    GUI_AGAIN_ERR=$(cat "$err")
}

# The newest shown window whose title is exactly $1.
_gui_find() {
    local w found=
    for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && found=$w
    done
    [ -n "$found" ] && echo "$found"
}

_gui_program_alive() {
    [ -z "$GUI_PID" ] && return 0
    kill -0 "$GUI_PID" 2>/dev/null
}

gui_wait_window() {
    local i=0 w
    while :; do
        w=$(_gui_find "$1") && break
        _gui_program_alive || gui_fail "the program ended while waiting for the window '$1'"
        i=$((i + 1))
        [ $i -gt $((GUI_WAIT * 10)) ] && gui_fail "no window '$1' after ${GUI_WAIT}s"
        sleep 0.1
    done
    GUI_WINDOW=$w
    # Give the toolkit a moment to draw and settle the focus of a window just shown.
    sleep 0.3
}

gui_wait_gone() {
    local i=0
    while _gui_find "$1" >/dev/null; do
        i=$((i + 1))
        [ $i -gt $((GUI_WAIT * 10)) ] && gui_fail "the window '$1' is still shown after ${GUI_WAIT}s"
        sleep 0.1
    done
}

gui_click() {
    gui_wait_window "$1"
    xdotool mousemove --window "$GUI_WINDOW" "$2" "$3" click 1 || gui_fail "cannot click $2,$3 in '$1'"
    sleep 0.2
}

gui_click_button() {
    local place
    place=$(awk -F'\t' -v t="$1" -v c="$2" '$1 == t && $2 == c { print $3, $4; exit }' "$GUI_LIB_DIR/buttons.tsv")
    [ -n "$place" ] || gui_fail "buttons.tsv has no button '$2' in the window '$1'"
    # shellcheck disable=SC2086
    gui_click "$1" $place
}

gui_focus() {
    gui_wait_window "$1"
    xdotool windowfocus --sync "$GUI_WINDOW" 2>/dev/null || xdotool windowfocus "$GUI_WINDOW"
    sleep 0.2
}

gui_key() {
    xdotool key --delay 80 "$@" || gui_fail "cannot press $*"
    sleep 0.2
}

gui_type() {
    xdotool type --delay 40 -- "$1" || gui_fail "cannot type $1"
    sleep 0.2
}

gui_focused_title() {
    local w
    # xdotool walks up from a child window of the toolkit's to the top-level one.
    w=$(xdotool getwindowfocus 2>/dev/null) || return 1
    xdotool getwindowname "$w" 2>/dev/null
}

# xwininfo lists the root's children in stacking order, the topmost first.
_gui_top_window() {
    local w
    for w in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ { print $1 }'); do
        [ "$(xwininfo -id "$w" 2>/dev/null | awk '/Map State:/ { print $3 }')" = IsViewable ] || continue
        [ -n "$(xdotool getwindowname "$w" 2>/dev/null)" ] && { echo "$w"; return 0; }
    done
    return 1
}

gui_top_title() {
    local w
    w=$(_gui_top_window) || return 1
    xdotool getwindowname "$w" 2>/dev/null
}

gui_answer_box() {
    gui_wait_window "$1"
    gui_key "$2"
    gui_wait_gone "$1"
}

gui_expect_exit() {
    local want=${1:-0} i=0
    while kill -0 "$GUI_PID" 2>/dev/null; do
        i=$((i + 1))
        [ $i -gt $((GUI_WAIT * 10)) ] && gui_fail "the program did not end within ${GUI_WAIT}s"
        sleep 0.1
    done
    wait "$GUI_PID"
    GUI_STATUS=$?
    GUI_PID=
    [ "$GUI_STATUS" -eq "$want" ] || gui_fail "the program ended with status $GUI_STATUS, not $want"
    [ -s "$GUI_WORK/program.err" ] && gui_fail "the program wrote to stderr"
    return 0
}

gui_shot() {
    gui_wait_window "$1"
    xwd -id "$GUI_WINDOW" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$2"
}

gui_expect_focus() {
    local has
    has=$(gui_focused_title)
    [ "$has" = "$1" ] || gui_fail "'$has' has the focus, not '$1'"
}

gui_path() {
    realpath -m "$1"
}

gui_start_router() { _gui_start_router "$@"; }
_gui_start_router() {
    local routersim=$GUI_ROUTERSIM
    [ -x "$routersim" ] || gui_fail "no simulated router at $routersim"
    mkdir -p "$GUI_WORK/flash"
    # High ports, no privileges, held among the tests that run at once (tests/ports.sh); a
    # program outside the tests may still open one first, so a few tries.
    for _ in 1 2 3 4 5; do
        GUI_TELNET_PORT=$(test_port)
        GUI_TFTP_PORT=$(test_port)
        "$routersim" --scenario "$1" --listen "127.0.0.2:$GUI_TELNET_PORT" --tftp-port "$GUI_TFTP_PORT" \
            --tftp-server 127.0.0.1 --flash-dir "$GUI_WORK/flash" 2>"$GUI_WORK/routersim.err" &
        GUI_ROUTER_PID=$!
        for _ in $(seq 50); do
            grep -q "listening on" "$GUI_WORK/routersim.err" 2>/dev/null && return 0
            kill -0 "$GUI_ROUTER_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill "$GUI_ROUTER_PID" 2>/dev/null
        wait "$GUI_ROUTER_PID" 2>/dev/null
        GUI_ROUTER_PID=
    done
    gui_fail "the simulated router did not start with $1"
}

gui_walk_to_connection() {
    gui_start "$@"
    gui_wait_window 製品の選択
    gui_click_button 製品の選択 次へ
    gui_wait_window インストール内容
    gui_click_button インストール内容 次へ
    gui_wait_window インストール方法の選択
}

gui_enter_address() {
    gui_click インストール方法の選択 244 132
    gui_type "$1"
    gui_key Return
}

gui_log_in() {
    gui_wait_window ﾛｸﾞｲﾝ
    gui_type "$1"
    gui_key Return
}

gui_walk_to_status() {
    [ -n "$GUI_ROUTER_PID" ] || gui_fail "gui_walk_to_status needs the router of gui_start_router"
    gui_walk_to_connection --telnet-port "$GUI_TELNET_PORT" --tftp-port "$GUI_TFTP_PORT" \
        "$(gui_path "${1:-$GUI_SOURCE/examples/package/vx500-240.ini}")"
    gui_enter_address 127.0.0.2
    gui_log_in friend
    GUI_WAIT=60 gui_wait_window インストール状況
}

gui_keys_to_connection() {
    gui_start "$@"
    gui_wait_window 製品の選択
    gui_key Return
    gui_wait_window インストール内容
    gui_key Return
    gui_wait_window インストール方法の選択
}

gui_keys_to_status() {
    [ -n "$GUI_ROUTER_PID" ] || gui_fail "gui_keys_to_status needs the router of gui_start_router"
    gui_keys_to_connection --telnet-port "$GUI_TELNET_PORT" --tftp-port "$GUI_TFTP_PORT" \
        "$(gui_path "${1:-$GUI_SOURCE/examples/package/vx500-240.ini}")"
    gui_type 127.0.0.2
    gui_key Return
    GUI_WAIT=60 gui_log_in friend
    GUI_WAIT=60 gui_wait_window インストール状況
}
