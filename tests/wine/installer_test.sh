#!/usr/bin/env bash
# The Windows installer that cpack makes from this build tree (morvane-VERSION-setup.exe),
# installed silently into the build's Wine prefix, once into the default folder under Program
# Files and once into a folder given with /D= whose name is Japanese; each time its files,
# shortcut and uninstall entry are checked, the installed programs are started from where it
# put them, and the uninstaller must take all of it away again.
#   installer_test.sh CPACK_CONFIG WITH_PROGRAM WINE_RUN PREFIX PROGRAM.exe SOURCE_DIR
# WITH_PROGRAM is 1 where the build has the window program morvane.exe (then it is started to
# its first window and ended as an operator ends it, on a virtual display of the test's own).
config=$1
with_program=$2
shift 2
. "$(dirname "$0")/../e2e/wine_gui/lib.sh"
prefix=$WINE_GUI_PREFIX
work=$GUI_WORK
wine_run() { "$WINE_GUI_RUN" "$prefix" "$@"; }

command -v makensis >/dev/null || gui_fail "makensis is missing (scripts/bootstrap installs nsis)"
cpack --config "$config" -G NSIS -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; gui_fail "cpack failed"; }
setup=$(ls "$work"/out/morvane-*-setup.exe 2>/dev/null)
[ -n "$setup" ] && [ "$(printf '%s\n' "$setup" | wc -l)" -eq 1 ] || gui_fail "expected one morvane-*-setup.exe, found: $(ls "$work/out")"
echo "built $(basename "$setup")"

# What the installer must put there: the programs, the README with its pictures, the examples,
# the uninstaller.
{
    echo morvane-cli.exe
    echo tftp-serve.exe
    [ "$with_program" = 1 ] && echo morvane.exe
    echo README.md
    echo Uninstall.exe
    grep -o 'docs/images/[A-Za-z0-9_.-]*\.png' "$GUI_SOURCE/README.md"
    (cd "$GUI_SOURCE" && find examples -type f)
} | sort -u >"$work/expected"

drive=$prefix/drive_c
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Tessarine.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarine'
# Whatever a failed run leaves is taken away, so that the next run starts from a clean prefix.
installed_into=()
_installer_cleanup() {
    local d
    for d in "${installed_into[@]}"; do rm -rf "${drive:?}/$d"; done
    rm -f "$shortcut"
    wine_run reg delete "$uninstall_key" /f >/dev/null 2>&1
    _wine_gui_cleanup
}
trap _installer_cleanup EXIT

# Everything on the prefix's drive but the temporary folders, which other tests use meanwhile.
snapshot() { (cd "$drive" && find . -path '*/Temp' -prune -o -path ./windows/temp -prune -o -print | sort); }

round() {  # round FOLDER [SETUP_ARGS...]: FOLDER is the install folder under the prefix's drive
    local folder=$1 dir=$drive/$1 windir
    shift
    windir="C:\\$(printf '%s' "$folder" | tr / '\\')"
    echo "--- install into $windir"
    [ -e "$dir" ] && gui_fail "$windir exists before the install"
    installed_into+=("$folder")
    snapshot >"$work/before"

    wine_run "$setup" /S "$@" >"$work/setup.out" 2>&1 || gui_fail "the silent install ended with status $?: $(cat "$work/setup.out")"
    [ -d "$dir" ] || gui_fail "nothing was installed into $windir"
    (cd "$dir" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"
    diff "$work/expected" "$work/installed" >"$work/diff" || gui_fail "installed files differ (< missing, > unexpected): $(cat "$work/diff")"
    cmp -s "$GUI_SOURCE/examples/package/vx500-240.ini" "$dir/examples/package/vx500-240.ini" ||
        gui_fail "the installed example differs from the source"

    # reg writes in the console's code page, 932 in this prefix.
    wine_run reg query "$uninstall_key" /v UninstallString 2>&1 | iconv -f CP932 -t UTF-8 >"$work/reg.out"
    [ "${PIPESTATUS[0]}" -eq 0 ] || gui_fail "no uninstall entry: $(cat "$work/reg.out")"
    grep -qF "$windir\\Uninstall.exe" "$work/reg.out" || gui_fail "the uninstall entry names another uninstaller: $(cat "$work/reg.out")"

    if [ "$with_program" = 1 ]; then
        [ -f "$shortcut" ] || gui_fail "no Start-menu shortcut"
        # A shell link holds its target and working folder as UTF-16 text, at even or odd places.
        { iconv -f UTF-16LE -t UTF-8 -c <"$shortcut"; tail -c +2 "$shortcut" | iconv -f UTF-16LE -t UTF-8 -c; } \
            >"$work/link.txt" 2>/dev/null
        grep -qaF "$windir\\morvane.exe" "$work/link.txt" || gui_fail "the shortcut does not start $windir\\morvane.exe"
        grep -qaF '%USERPROFILE%\Documents' "$work/link.txt" || gui_fail "the shortcut does not start the program in the user's documents"
    else
        [ -e "$shortcut" ] && gui_fail "a shortcut to a program this build does not have"
        echo "no window program in this build: no shortcut and no firewall rule to add"
    fi
    echo "not checked: the inbound firewall rule for morvane.exe (UDP 69); Wine's netsh has no firewall that keeps rules"

    # The installed programs run from there, away from the build tree.
    (cd "$work" && wine_run "$dir/morvane-cli.exe" --help) >"$work/cli.out" 2>&1 ||
        gui_fail "the installed morvane-cli.exe --help ended with status $?: $(cat "$work/cli.out")"
    grep -q -e --address "$work/cli.out" || gui_fail "the installed morvane-cli.exe printed no help"
    (cd "$work" && wine_run "$dir/tftp-serve.exe" --help) >"$work/tftp.out" 2>&1 ||
        gui_fail "the installed tftp-serve.exe --help ended with status $?: $(cat "$work/tftp.out")"
    if [ "$with_program" = 1 ]; then
        WINE_GUI_EXE=$dir/morvane.exe
        gui_start "$windir\\examples\\package\\vx500-240.ini"
        gui_wait_window 製品の選択
        gui_click_button 製品の選択 終了
        gui_answer_box 確認 y
        gui_expect_exit 0
        echo "the installed morvane.exe showed its first window and ended with status 0"
    fi

    # The uninstaller copies itself away and returns at once: wait for it to finish.
    wine_run "$dir/Uninstall.exe" /S >"$work/uninstall.out" 2>&1 ||
        gui_fail "the silent uninstall ended with status $?: $(cat "$work/uninstall.out")"
    local i=0
    while [ -e "$dir" ] || [ -e "$shortcut" ] || wine_run reg query "$uninstall_key" >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -gt 120 ] && gui_fail "after the uninstall: $(ls -R "$dir" 2>/dev/null | head -20)$( [ -e "$shortcut" ] && echo ' the shortcut')"
        sleep 0.5
    done
    snapshot >"$work/after"
    diff "$work/before" "$work/after" >"$work/left" || gui_fail "the install left this behind: $(cat "$work/left")"
    echo "uninstalled, nothing left"
}

round "Program Files/Tessarine"
# /D= takes the rest of the command line as it stands: Wine would quote a folder with a blank.
round "テスト用Tessarine" "/D=C:\\テスト用Tessarine"
