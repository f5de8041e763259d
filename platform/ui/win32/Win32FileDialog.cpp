/*
 * Asks the operator for an existing file and returns its path as UTF-8, or nothing. OpenFile
 * converts its arguments to wide strings, which stay in locals because the dialog's structure only
 * points at them, and reduces the initial path to a folder. Two scope guards surround the modal
 * call: TaskModal holds the thread's other windows disabled, and FocusReturn restores the focus.
 */
#include "platform/ui/win32/Win32FileDialog.h"

#include <windows.h>
#include <commdlg.h>

#include <cwchar>
#include <vector>

#include "platform/text/WinText.h"
#include "platform/ui/win32/Win32Dialogs.h"

namespace {

struct Collect {
    HWND owner;
    std::vector<HWND> disabled;
};

BOOL CALLBACK DisableOne(HWND hwnd, LPARAM lp) {
    auto* c = reinterpret_cast<Collect*>(lp);
    // Only windows disabled here are recorded, so one that was already disabled stays so
    // afterwards.
    if (hwnd != c->owner && ::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd)) {
        ::EnableWindow(hwnd, FALSE);
        c->disabled.push_back(hwnd);
    }
    return TRUE;
}

// The dialog disables its owner itself; the program's other windows wait too, as for a box.
class TaskModal {
public:
    explicit TaskModal(HWND owner) {
        c_.owner = owner;
        ::EnumThreadWindows(::GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(&c_));
    }
    // Messages still run during the dialog, so a recorded window may be gone by now.
    ~TaskModal() {
        for (HWND h : c_.disabled)
            if (::IsWindow(h)) ::EnableWindow(h, TRUE);
    }

private:
    Collect c_;
};

}  // namespace

// One entry "Text" with "*.txt" becomes Text, NUL, *.txt, NUL, NUL. The NULs are pushed singly
// because appending a literal would stop at its first NUL.
std::wstring SystemFileFilter(const std::vector<FileFilterEntry>& filter) {
    std::wstring out;
    for (const FileFilterEntry& e : filter) {
        out += Utf8ToWide(e.description);
        out.push_back(L'\0');
        out += Utf8ToWide(e.patterns);
        out.push_back(L'\0');
    }
    out.push_back(L'\0');
    return out;
}

std::optional<std::string> Win32FileDialog::OpenFile(const std::string& title, const std::vector<FileFilterEntry>& filter,
                                                     const std::string& initialPath) {
    std::wstring start = Utf8ToWide(initialPath);
    std::wstring folder = start;
    const DWORD attrs = start.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(start.c_str());
    if (!start.empty() && (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY))) {
        // A file (or a name not there): its folder.
        const std::size_t cut = start.find_last_of(L"\\/");
        // "C:\fw\a.bin" gives "C:\fw", but "C:\a.bin" keeps three characters, "C:\", since a bare
        // "C:" means the drive's current folder. A name without a separator gives an empty folder,
        // passed on as null.
        folder = cut == std::wstring::npos ? std::wstring() : start.substr(0, cut == 2 && start[1] == L':' ? 3 : cut);
    }
    const std::wstring filterText = SystemFileFilter(filter);
    const std::wstring titleText = Utf8ToWide(title);
    // The leading NUL opens the dialog with no file name filled in.
    std::vector<wchar_t> chosen(32768, L'\0');

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = ::GetActiveWindow();
    ofn.lpstrFilter = filter.empty() ? nullptr : filterText.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = chosen.data();
    ofn.nMaxFile = static_cast<DWORD>(chosen.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = titleText.empty() ? nullptr : titleText.c_str();
    // The program keeps its start folder as the current one: its logs are found through it.
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    BOOL ok;
    {
        // Declared before TaskModal so that it is destroyed after it: the windows must be enabled
        // again before the focus can return to a control in them.
        FocusReturn focusBack;
        TaskModal modal(ofn.hwndOwner);
        ok = ::GetOpenFileNameW(&ofn);
    }
    ApplyProgramCursor();
    // Cancelling and a failed dialog look the same to the caller.
    if (!ok || chosen[0] == L'\0') return std::nullopt;
    return WideToUtf8(chosen.data(), static_cast<int>(::wcslen(chosen.data())));
}
