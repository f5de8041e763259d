/*
 * Asks Windows for the current, executable and temporary folders as wide strings and converts them
 * to UTF-8 without a trailing separator. The executable and temporary folders fall back to
 * CurrentFolder when they cannot be worked out.
 */
#include <windows.h>

#include <vector>

#include "platform/files/Folders.h"
#include "platform/text/WinText.h"

namespace {

std::string WithoutTrailingSeparator(std::string s) {
    // Keep the separator of a drive root ("C:\").
    while (s.size() > 3 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    return s;
}

}  // namespace

std::string CurrentFolder() {
    // Without a buffer the call returns the size including the terminator, with one the length
    // without it. So got >= n means that the folder changed to a longer one in between.
    DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return {};
    std::vector<wchar_t> buf(n);
    DWORD got = ::GetCurrentDirectoryW(n, buf.data());
    if (got == 0 || got >= n) return {};
    return WithoutTrailingSeparator(WideToUtf8(buf.data(), static_cast<int>(got)));
}

std::string ExecutablePath() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        DWORD got = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (got == 0) return {};
        // A truncated path fills the whole buffer, so only a shorter result is complete.
        if (got < buf.size()) return WideToUtf8(buf.data(), static_cast<int>(got));
        if (buf.size() > 32768) return {};
        buf.resize(buf.size() * 2);
    }
}

std::string ExecutableFolder() {
    const std::string path = ExecutablePath();
    auto sep = path.find_last_of("\\/");
    if (sep == std::string::npos) return CurrentFolder();
    // The cut includes the separator, so that "C:\app.exe" gives "C:\" and not "C:".
    return WithoutTrailingSeparator(path.substr(0, sep + 1));
}

std::string TempFolder() {
    wchar_t buf[MAX_PATH + 2] = {};
    DWORD got = ::GetTempPathW(MAX_PATH + 1, buf);
    if (got == 0 || got > MAX_PATH + 1) return CurrentFolder();
    return WithoutTrailingSeparator(WideToUtf8(buf, static_cast<int>(got)));
}

char FolderSeparator() { return '\\'; }

bool IsFolderSeparator(char c) { return c == '\\' || c == '/'; }
