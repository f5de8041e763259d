#include <windows.h>

#include "platform/files/File.h"
#include "platform/text/WinText.h"

static HANDLE Native(std::intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}

static FileOpenFailure Classify(DWORD err) {
    switch (err) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE:
            return FileOpenFailure::NotFound;
        case ERROR_ACCESS_DENIED:
            return FileOpenFailure::AccessDenied;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return FileOpenFailure::InUse;
        case ERROR_DIRECTORY:
            return FileOpenFailure::NotAFile;
        default:
            return FileOpenFailure::Other;
    }
}

bool InputFile::Open(const std::string& path) {
    Close();
    DWORD attr = ::GetFileAttributesW(Utf8ToWide(path).c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) {
        error_ = ERROR_DIRECTORY;
        failure_ = FileOpenFailure::NotAFile;
        return false;
    }
    // No sharing: nobody may write or delete the file while it is being sent.
    HANDLE h = ::CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error_ = static_cast<int>(::GetLastError());
        failure_ = Classify(static_cast<DWORD>(error_));
        return false;
    }
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        error_ = ERROR_ACCESS_DENIED;
        failure_ = FileOpenFailure::NotAFile;
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    error_ = 0;
    failure_ = FileOpenFailure::None;
    return true;
}

void InputFile::Close() {
    if (handle_ != kNoHandle) ::CloseHandle(Native(handle_));
    handle_ = kNoHandle;
}

long InputFile::Read(void* buffer, std::size_t len) {
    if (handle_ == kNoHandle) {
        error_ = ERROR_INVALID_HANDLE;
        return -1;
    }
    std::size_t got = 0;
    while (got < len) {
        DWORD n = 0;
        if (!::ReadFile(Native(handle_), static_cast<char*>(buffer) + got, static_cast<DWORD>(len - got), &n,
                        nullptr)) {
            error_ = static_cast<int>(::GetLastError());
            return -1;
        }
        if (n == 0) break;
        got += n;
    }
    return static_cast<long>(got);
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
