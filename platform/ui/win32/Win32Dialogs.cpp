#include "platform/ui/win32/Win32Dialogs.h"

#include <windows.h>
// The system's name for its box call is a macro that would rename the interface's.
#undef MessageBox

#include "platform/text/WinText.h"
#include "platform/ui/win32/FormWindow.h"

namespace {

// The cursor is the whole program's, as the system's own wait cursor is.
Cursor programCursor = Cursor::Default;

bool IsDialogClass(HWND hwnd) {
    wchar_t cls[16];
    return ::GetClassNameW(hwnd, cls, 16) && std::wstring(cls) == L"#32770";
}

BOOL CALLBACK FindOpenBox(HWND hwnd, LPARAM lp) {
    if (::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd) && IsDialogClass(hwnd)) {
        *reinterpret_cast<HWND*>(lp) = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

MsgResult Win32Dialogs::MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                   MsgButtons buttons, MsgResult defaultButton) {
    UINT type = MB_TASKMODAL | MB_SETFOREGROUND;
    switch (icon) {
        case MsgIcon::Error: type |= MB_ICONERROR; break;
        case MsgIcon::Warning: type |= MB_ICONWARNING; break;
        case MsgIcon::Information: type |= MB_ICONINFORMATION; break;
        case MsgIcon::Question: type |= MB_ICONQUESTION; break;
    }
    if (buttons == MsgButtons::YesNo) {
        type |= MB_YESNO;
        if (defaultButton == MsgResult::No) type |= MB_DEFBUTTON2;
    } else {
        type |= MB_OK;
    }
    int r;
    {
        FocusReturn focusBack;
        r = ::MessageBoxW(nullptr, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), type);
    }
    ApplyProgramCursor();
    switch (r) {
        case IDYES: return MsgResult::Yes;
        case IDNO: return MsgResult::No;
        case IDOK: return MsgResult::OK;
        default:
            // No box could be shown: No for a question, OK otherwise.
            return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::OK;
    }
}

void Win32Dialogs::SetCursor(Cursor c) {
    cursor_ = c;
    programCursor = c;
    ApplyProgramCursor();
}

Cursor ProgramCursor() { return programCursor; }

void ApplyProgramCursor() {
    // Over a box the box's own arrow shows; the next WM_SETCURSOR of a window sets this again.
    HWND under = nullptr;
    POINT p;
    if (::GetCursorPos(&p)) under = ::WindowFromPoint(p);
    if (under && IsDialogClass(::GetAncestor(under, GA_ROOT))) return;
    ::SetCursor(::LoadCursorW(nullptr, programCursor == Cursor::HourGlass ? IDC_WAIT : IDC_ARROW));
}

bool BringModalToFront() {
    HWND box = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindOpenBox, reinterpret_cast<LPARAM>(&box));
    if (!box) return false;
    if (::IsIconic(box)) ::ShowWindow(box, SW_RESTORE);
    ::SetForegroundWindow(box);
    ::BringWindowToTop(box);
    return true;
}

FocusReturn::FocusReturn() : active_(::GetActiveWindow()), focus_(::GetFocus()) {}

FocusReturn::~FocusReturn() {
    // The window that was active has gone meanwhile, or none was: the program's window that
    // was active last takes the keyboard.
    if (!active_ || !::IsWindow(active_) || !::IsWindowVisible(active_)) {
        ActivateLastWindow();
        return;
    }
    ::SetActiveWindow(active_);
    if (focus_ && ::IsWindow(focus_) && ::IsWindowEnabled(focus_) && ::IsWindowVisible(focus_))
        ::SetFocus(focus_);
}
