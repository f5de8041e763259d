# GUI scenarios of the Windows program (morvane.exe) under Wine, on a virtual display of their
# own, driven with real input events: the Linux scenarios' helpers (tests/e2e/gui/lib.sh, whose
# comment lists them) with the program started through the build's Wine prefix.
#
# A scenario is a bash script beside this file; wine_gui.cmake registers tests/e2e/wine_gui/NAME.sh
# as the ctest entry wine_gui_NAME, run as
#     bash NAME.sh WINE_RUN PREFIX PROGRAM.exe SOURCE_DIR ROUTERSIM COVER.exe
# (ROUTERSIM: the Linux simulated router of a host build, which a scenario that needs it
# checks with wine_gui_need_routersim; COVER.exe: a Windows program whose window covers the
# screen and takes the foreground). Added here:
#   wine_gui_path PATH            prints the Windows form of a host path (Z:\...), as the
#                                 operator's Explorer would hand it to the program
#   wine_gui_need_routersim       ends the scenario as skipped (77) where the router is absent
#   wine_gui_start_router SCENARIO  starts the simulated router with SCENARIO on loopback lab
#                                 ports (telnet on 127.0.0.2, its flash in GUI_WORK/flash) and
#                                 sets WINE_GUI_TELNET_PORT, WINE_GUI_TFTP_PORT; the router's
#                                 stderr is GUI_WORK/routersim.err
#   WINE_GUI_EXE                  the program started by gui_start; a scenario may point it
#                                 at another copy (the installed one) before gui_start
# and, for the Linux helpers, gui_path gives the Windows form, gui_start_router (and so
# gui_walk_to_status, gui_keys_to_status) starts that router, and GUI_SYSTEM is wine. A scenario
# the same on both programs is written once, in tests/e2e/gui, and its file here only sources
# it: its own lib.sh (beside $0) is then this one.
#
# The windows' places are the Linux ones (buttons.tsv): both views build the same window
# descriptions, client area for client area. Wine's windows on a display without a window
# manager are their client area, so xdotool's coordinates are client coordinates here too.
# The prefix is a Japanese Windows (cmake/wine-run): the system's boxes answer y and n to
# はい(Y) and いいえ(N), as the Linux program's do.

WINE_GUI_RUN=$(realpath "${1:?usage: NAME.sh WINE_RUN PREFIX PROGRAM.exe SOURCE_DIR ROUTERSIM}")
WINE_GUI_PREFIX=${2:?usage: NAME.sh WINE_RUN PREFIX PROGRAM.exe SOURCE_DIR ROUTERSIM}
WINE_GUI_EXE=$(realpath "${3:?usage: NAME.sh WINE_RUN PREFIX PROGRAM.exe SOURCE_DIR ROUTERSIM}")
WINE_GUI_ROUTERSIM=${5:-}
WINE_GUI_COVER=${6:-}
export WINE_GUI_RUN WINE_GUI_PREFIX WINE_GUI_EXE
_wine_gui_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
GUI_SYSTEM=wine
GUI_ROUTERSIM=$WINE_GUI_ROUTERSIM
set -- "$_wine_gui_dir/program.sh" "$4"
# shellcheck source=../gui/lib.sh
. "$_wine_gui_dir/../gui/lib.sh"

gui_path() {
    printf 'Z:%s' "$(realpath -m "$1")" | tr / '\\'
}
wine_gui_path() { gui_path "$1"; }

wine_gui_need_routersim() {
    if [ -z "$WINE_GUI_ROUTERSIM" ] || [ ! -x "$WINE_GUI_ROUTERSIM" ]; then
        echo "SKIP: no Linux simulated router at '${WINE_GUI_ROUTERSIM}' (build it: cmake --preset debug &&" \
             "cmake --build build/debug --target routersim, or set MORVANE_HOST_BUILD)"
        exit 77
    fi
}

_wine_gui_cleanup() { _gui_cleanup; }

# No window manager runs to give the X keyboard focus to the window Wine activates: the keys go
# to the program's topmost window, which Wine raised as it activated it, as Windows would send
# them to the foreground window; Wine hands them on to the control it has given the focus. So
# the window that has the keyboard is the topmost one.
_wine_gui_keyboard_to_top() {
    local w
    w=$(_gui_top_window) || return 0
    xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w" 2>/dev/null
}

gui_key() {
    _wine_gui_keyboard_to_top
    xdotool key --delay 80 "$@" || gui_fail "cannot press $*"
    sleep 0.2
}

gui_type() {
    _wine_gui_keyboard_to_top
    xdotool type --delay 40 -- "$1" || gui_fail "cannot type $1"
    sleep 0.2
}

gui_focused_title() { gui_top_title; }

gui_start_router() {
    wine_gui_need_routersim
    _gui_start_router "$@"
    WINE_GUI_TELNET_PORT=$GUI_TELNET_PORT
    WINE_GUI_TFTP_PORT=$GUI_TFTP_PORT
}
wine_gui_start_router() { gui_start_router "$@"; }
