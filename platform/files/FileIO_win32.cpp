#include <windows.h>

#include "platform/files/FileIO.h"
#include "platform/text/WinText.h"

NewFileResult CreateNewFileBytes(const std::string& path, const std::string& bytes, std::string& errorText) {
    const std::wstring wide = Utf8ToWide(path);
    // CREATE_NEW refuses a name that exists, a link included.
    HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD err = ::GetLastError();
        errorText = SystemErrorText(err);
        return err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS ? NewFileResult::Exists
                                                                        : NewFileResult::Failed;
    }
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    DWORD err = 0;
    while (left > 0) {
        DWORD chunk = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
        DWORD done = 0;
        if (!::WriteFile(h, p, chunk, &done, nullptr)) {
            err = ::GetLastError();
            break;
        }
        p += done;
        left -= done;
    }
    if (!::CloseHandle(h) && err == 0) err = ::GetLastError();
    if (err != 0) {
        errorText = SystemErrorText(err);
        ::DeleteFileW(wide.c_str());
        return NewFileResult::Failed;
    }
    return NewFileResult::Written;
}

std::string ToSystemTextEncoding(const std::string& utf8) {
    if (utf8.empty()) return utf8;
    const UINT codePage = ::GetACP();
    // A system whose ANSI code page is UTF-8 reads the text as held.
    if (codePage == CP_UTF8) return utf8;
    // Without MB_ERR_INVALID_CHARS each byte that is no part of a UTF-8 character becomes
    // U+FFFD, which no ANSI code page holds: it comes out as "?" below.
    std::wstring wide;
    std::size_t at = 0;
    std::string out;
    // In pieces, since the calls take int lengths; a piece never ends inside a character.
    while (at < utf8.size()) {
        std::size_t n = utf8.size() - at;
        if (n > (1u << 24)) {
            n = 1u << 24;
            while (n > 0 && (static_cast<unsigned char>(utf8[at + n]) & 0xC0) == 0x80) --n;
            if (n == 0) n = 1u << 24;
        }
        const int wn = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data() + at, static_cast<int>(n), nullptr, 0);
        wide.resize(static_cast<std::size_t>(wn));
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data() + at, static_cast<int>(n), wide.data(), wn);
        // A character beyond the first 65536 takes two UTF-16 units, and no ANSI code page
        // holds it: one "?" for it, not one per unit.
        std::size_t kept = 0;
        for (std::size_t k = 0; k < wide.size(); ++k) {
            const wchar_t c = wide[k];
            const bool pair = c >= 0xD800 && c <= 0xDBFF && k + 1 < wide.size() && wide[k + 1] >= 0xDC00 &&
                              wide[k + 1] <= 0xDFFF;
            wide[kept++] = pair ? wchar_t(0xFFFD) : c;
            if (pair) ++k;
        }
        wide.resize(kept);
        const int wideLen = static_cast<int>(kept);
        // No best fit: a character without its own place in the code page is "?", never a
        // look-alike.
        BOOL usedDefault = FALSE;
        const int an = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLen, nullptr, 0, "?",
                                             &usedDefault);
        const std::size_t start = out.size();
        out.resize(start + static_cast<std::size_t>(an));
        ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLen, out.data() + start, an, "?",
                              &usedDefault);
        at += n;
    }
    return out;
}
