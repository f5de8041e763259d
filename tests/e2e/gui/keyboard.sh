# The wizard by keyboard alone, as on Windows: each window shows with the focus on the first
# control of its tab order, Tab moves it, Enter presses the focused button, and the focus is
# back in the window once a box closes.
. "$(dirname "$0")/lib.sh"

# A package whose release file is missing, for a box on the plan window.
mkdir "$GUI_WORK/pkg"
printf '[Type]\r\nModel=VX500\r\n[Version]\r\nVersion=2.4.0\r\n[Release File]\r\nRelFile=gone.rez\r\n' \
    >"$GUI_WORK/pkg/gone.ini"
gui_start "$GUI_WORK/pkg/gone.ini"
gui_wait_window 製品の選択
gui_expect_focus 製品の選択

# Package window: the path edit, 参照..., 次へ.
gui_key Tab Tab Return
gui_wait_window インストール内容
gui_expect_focus インストール内容

# Plan window: the focus starts on 戻る.
gui_key Return
gui_wait_window 製品の選択
gui_expect_focus 製品の選択

# Each show starts from the tab order again: the path edit first.
gui_key Tab Tab Return
gui_wait_window インストール内容
gui_key Tab Return
gui_answer_box 読み込みエラー Return
gui_expect_focus インストール内容

# The focus is back on 次へ; キャンセル is next.
gui_key Tab Return
gui_answer_box 確認 y
gui_expect_exit 0
