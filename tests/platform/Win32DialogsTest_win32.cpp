// The system's message box as the program asks for it: the button Enter presses is the one
// the caller names, and the answer comes back as the interface's result.

#include <gtest/gtest.h>

#include <windows.h>
#undef MessageBox

#include <memory>

#include "platform/loop/Win32Loop_win32.h"
#include "platform/ui/win32/Win32Dialogs.h"
#include "platform/ui/win32/Win32FileDialog.h"

namespace {

// Callback for EnumThreadWindows: puts the first visible window of class "#32770", the system's
// own dialog class, into the HWND that lp points at. FALSE ends the enumeration there; with no
// match the caller's HWND stays as it was.
BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lp) {
    wchar_t cls[16];
    if (::IsWindowVisible(hwnd) && ::GetClassNameW(hwnd, cls, 16) && std::wstring(cls) == L"#32770") {
        *reinterpret_cast<HWND*>(lp) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Presses Enter in the box that is open, from inside its own modal loop.
MsgResult AnswerWithEnter(Win32Loop& loop, const std::function<MsgResult()>& show) {
    bool pressed = false;
    std::function<void()> look;
    // Declared before it is assigned, so that the lambda can hand itself to AddTimer again every
    // 20 ms until the box is up.
    look = [&] {
        HWND box = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&box));
        // The key is posted, not sent: it has to come out of the queue in the box's own modal
        // loop, where dialog key handling turns Enter into a press of the default button.
        if (box && !pressed) {
            ::PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
            pressed = true;
        }
        if (!pressed) loop.AddTimer(loop.Now() + 20, look);
    };
    loop.AddTimer(loop.Now() + 20, look);
    return show();
}

// Tries a 1 by 1 popup that is never shown; a failed creation means that no box could open either.
bool CanShowWindows() {
    HWND probe = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!probe) return false;
    ::DestroyWindow(probe);
    return true;
}

}  // namespace

TEST(Win32Dialogs, EnterPressesTheButtonTheCallerNamesAsDefault) {
    if (!CanShowWindows()) GTEST_SKIP() << "no display: no box can be shown";
    Win32Loop loop;
    Win32Dialogs dialogs;
    struct Case {
        MsgButtons buttons;
        MsgResult defaultButton;
        MsgResult expected;
    } cases[] = {
        {MsgButtons::YesNo, MsgResult::No, MsgResult::No},
        {MsgButtons::YesNo, MsgResult::Yes, MsgResult::Yes},
        {MsgButtons::OK, MsgResult::OK, MsgResult::OK},
    };
    // The row with No as default is the telling one: Yes is the first button, which the system
    // would take if the caller's choice were lost.
    for (const Case& c : cases) {
        const MsgResult r = AnswerWithEnter(loop, [&] {
            return dialogs.MessageBox("確認", "終了してもよろしいですか？", MsgIcon::Question, c.buttons, c.defaultButton);
        });
        EXPECT_EQ(r, c.expected) << static_cast<int>(c.defaultButton);
    }
}

TEST(Win32FileDialog, TheFilterIsPairsOfNulEndedTextsEndedByOneMoreNul) {
    // The length is given because a plain literal would end at its first NUL: 14+1, 5+1, 3+1 and
    // 3+1 characters make 29, and the closing NUL makes 30.
    EXPECT_EQ(SystemFileFilter({{"情報ファイル (*.ini)", "*.ini"}, {"すべて", "*.*"}}),
              std::wstring(L"情報ファイル (*.ini)\0*.ini\0すべて\0*.*\0\0", 30));
    // An empty list still yields the closing NUL.
    EXPECT_EQ(SystemFileFilter({}), std::wstring(1, L'\0'));
}
