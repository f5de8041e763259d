#!/usr/bin/env bash
# Pictures of the Windows program's windows under Wine, for the README: the program is driven
# through a whole install against the simulated router, as in the GUI scenarios, and each
# window is taken as it stands (its client area: the frame is the window manager's, and none
# runs here). Not a test:
#   cmake --build build/mingw --target wine_pictures      writes docs/images/win32-*.png
#   pictures.sh WINE_RUN PREFIX PROGRAM.exe SOURCE_DIR ROUTERSIM COVER.exe OUT_DIR
out=$(realpath -m "${7:?usage: pictures.sh WINE_RUN PREFIX PROGRAM.exe SOURCE_DIR ROUTERSIM COVER.exe OUT_DIR}")
. "$(dirname "$0")/../e2e/wine_gui/lib.sh"
mkdir -p "$out"
shot() {  # shot TITLE NAME
    gui_shot "$1" "$out/win32-$2.png" || gui_fail "no picture of '$1'"
    echo "$out/win32-$2.png"
}
# The shown window of the program that is W x H (for windows without a title).
find_size() {
    local w i=0
    while [ $i -lt $((GUI_WAIT * 10)) ]; do
        for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
            [ "$(xwininfo -id "$w" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')" = "$1" ] &&
                { echo "$w"; return 0; }
        done
        i=$((i + 1))
        sleep 0.1
    done
    return 1
}

wine_gui_start_router "$GUI_SOURCE/examples/router/normal.ini"
gui_start --telnet-port "$WINE_GUI_TELNET_PORT" --tftp-port "$WINE_GUI_TFTP_PORT" \
    "$(wine_gui_path "$GUI_SOURCE/examples/package/vx500-240.ini")"
gui_wait_window 製品の選択
shot 製品の選択 TProductDlg
gui_click_button 製品の選択 終了
gui_wait_window 確認
shot 確認 exit-question
gui_answer_box 確認 n
gui_click_button 製品の選択 次へ
gui_wait_window インストール内容
shot インストール内容 TStartDlg
gui_click_button インストール内容 次へ
gui_wait_window インストール方法の選択

gui_click インストール方法の選択 30 92
gui_click_button インストール方法の選択 設定
gui_wait_window ｼﾘｱﾙﾎﾟｰﾄの設定
shot ｼﾘｱﾙﾎﾟｰﾄの設定 TSerialSetDlg
gui_click_button ｼﾘｱﾙﾎﾟｰﾄの設定 キャンセル
gui_wait_gone ｼﾘｱﾙﾎﾟｰﾄの設定
gui_click インストール方法の選択 30 66

gui_wait_window インストール方法の選択
xdotool mousemove --window "$GUI_WINDOW" 1 1 keydown shift+ctrl+alt click 1 keyup shift+ctrl+alt ||
    gui_fail "cannot click the corner"
gui_wait_window "TFTP サーバ設定"
shot "TFTP サーバ設定" TTFTPSet
gui_click_button "TFTP サーバ設定" Cancel
gui_wait_gone "TFTP サーバ設定"

gui_click インストール方法の選択 244 132
gui_type "127.0.0.2"
shot インストール方法の選択 TSelectDlg
gui_key Return
GUI_WAIT=60 gui_wait_window ﾛｸﾞｲﾝ
gui_type "friend"
shot ﾛｸﾞｲﾝ TLoginDlg
gui_key Return

GUI_WAIT=60 gui_wait_window インストール状況
compaction=$(GUI_WAIT=120 find_size 366x72) || gui_fail "no compaction wait window"
xwd -id "$compaction" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/win32-TCompactionDlg.png"
echo "$out/win32-TCompactionDlg.png"
progress=$(GUI_WAIT=120 find_size 345x110) || gui_fail "no transfer window"
sleep 1
xwd -id "$progress" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/win32-TProgressDlg.png"
echo "$out/win32-TProgressDlg.png"

GUI_WAIT=240 gui_answer_box インストール完了 n
GUI_WAIT=60 gui_answer_box 情報 Return
# The status window at the end, with nothing over it.
shot インストール状況 TStatusDlg
gui_click_button インストール状況 終了
gui_answer_box 確認 y
gui_expect_exit 0
