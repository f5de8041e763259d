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
