#include <windows.h>

#include "platform/files/File.h"
#include "platform/text/WinText.h"

static HANDLE Native(std::intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}

// A symbolic link, junction or mount point: a reparse point that names another place.
static bool IsLink(HANDLE h) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) return false;
    return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(tag.ReparseTag);
}

// Groups system error codes into the causes a caller can tell apart. A missing folder counts as
// not found just like a missing file, and an unlisted code gives Other.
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

// The constant false lets a caller record the failure and leave in one statement. Nothing is
// closed here, so a handle already opened must be closed before the call.
bool InputFile::Fail(int error, FileOpenFailure failure) {
    error_ = error;
    failure_ = failure;
    return false;
}

bool InputFile::Open(const std::string& path) {
    Close();
    return OpenPath(path, false);
}

bool InputFile::OpenBeneath(const std::string& root, const std::string& relative) {
    Close();
    // Every folder on the way is looked at before the file is opened: none may be a symbolic
    // link, junction or mount point, which could lead anywhere. Other reparse points (files
    // kept in the cloud, deduplicated files) are plain files to the reader and are served.
    std::string path = root;
    // True once a part has been appended; until then path is still the root, which is not itself
    // tested for being a link.
    bool any = false;
    // For "a/b//c.txt" the first pass only appends "a"; root\a is tested before "b" is appended,
    // the empty part is skipped, and root\a\b is tested before "c.txt" is appended. The last part
    // is left to OpenPath.
    for (std::size_t i = 0; i <= relative.size();) {
        std::size_t end = relative.find_first_of("\\/", i);
        if (end == std::string::npos) end = relative.size();
        if (end > i) {
            if (any) {
                // Backup semantics let CreateFileW open a folder, and the reparse flag opens a
                // link itself instead of its target, so that IsLink sees the link's own tag.
                HANDLE h = ::CreateFileW(Utf8ToWide(path).c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                         nullptr);
                if (h == INVALID_HANDLE_VALUE) {
                    const DWORD err = ::GetLastError();
                    return Fail(static_cast<int>(err), Classify(err));
                }
                const bool link = IsLink(h);
                ::CloseHandle(h);
                if (link) return Fail(ERROR_ACCESS_DENIED, FileOpenFailure::Outside);
            }
            if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
            path.append(relative, i, end - i);
            any = true;
        }
        i = end + 1;
    }
    if (!any) return Fail(ERROR_DIRECTORY, FileOpenFailure::NotAFile);  // the folder itself
    // Puts back the trailing separator that the walk dropped, so that "a/b/" is not opened as the
    // file "a\b".
    if (relative.back() == '\\' || relative.back() == '/') path += '\\';
    return OpenPath(path, true);
}

bool InputFile::OpenPath(const std::string& path, bool refuseLinks) {
    const std::wstring wide = Utf8ToWide(path);
    DWORD attr = ::GetFileAttributesW(wide.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(ERROR_DIRECTORY, FileOpenFailure::NotAFile);
    // Shared for reading only: nobody may write or delete the file while it is being sent,
    // but other readers may (a fleet sends one file to several routers at once, and runs
    // side by side read the same package). Opened as itself first where links are refused,
    // so that a link is seen rather than followed.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN;
    HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             refuseLinks ? flags | FILE_FLAG_OPEN_REPARSE_POINT : flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        return Fail(static_cast<int>(err), Classify(err));
    }
    if (refuseLinks) {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) {
            const DWORD err = ::GetLastError();
            ::CloseHandle(h);
            return Fail(static_cast<int>(err), Classify(err));
        }
        if (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            ::CloseHandle(h);
            if (IsReparseTagNameSurrogate(tag.ReparseTag)) return Fail(ERROR_ACCESS_DENIED, FileOpenFailure::Outside);
            // Another kind of reparse point: its content comes through the normal open.
            h = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr);
            if (h == INVALID_HANDLE_VALUE) {
                const DWORD err = ::GetLastError();
                return Fail(static_cast<int>(err), Classify(err));
            }
        }
    }
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return Fail(ERROR_ACCESS_DENIED, FileOpenFailure::NotAFile);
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

// Returns the number of bytes read, 0 at the end of the file, or -1 with error_ set. An error
// after some bytes also gives -1, without telling how many had arrived.
long InputFile::Read(void* buffer, std::size_t len) {
    if (handle_ == kNoHandle) {
        error_ = ERROR_INVALID_HANDLE;
        return -1;
    }
    std::size_t got = 0;
    // Repeats until the buffer is full or the file ends: with len 100 and 60 bytes left, one pass
    // gets 60, the next gets 0, and the result is 60.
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

// Takes the size from the file's attributes, without opening it for reading; a folder or a failed
// query gives no value.
std::optional<std::uint64_t> FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301. Widening comes before
    // the shift, which would not fit in 32 bits.
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
