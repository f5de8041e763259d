#pragma once
// A file opened for reading only, read in pieces, with the platform's error numbers and a
// portable account of why an open failed. While it is open nobody else may write the file
// (on Windows: no sharing; on POSIX: a shared advisory lock that writers who lock respect).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

enum class FileOpenFailure {
    None,
    NotFound,      // the file or a folder on its path does not exist
    AccessDenied,  // no permission
    InUse,         // another program holds the file in a way that excludes us
    NotAFile,      // a folder, device or pipe
    Outside,       // a link on the way below the folder it was to be opened in
    Other,
};

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { Close(); }

    // On failure returns false; Error() and Failure() tell why.
    bool Open(const std::string& path);
    // Opens relative (plain names joined by separators, no "." or "..") under the folder root.
    // No link is followed below root: a symbolic link (or on Windows a junction or mount
    // point) on the way fails as Outside, so nothing outside the folder is ever opened, even
    // where a link would lead back into it. root itself may be reached through links. A
    // trailing separator asks for a folder.
    bool OpenBeneath(const std::string& root, const std::string& relative);
    void Close();
    bool IsOpen() const { return handle_ != kNoHandle; }

    // Bytes read (0 at the end of the file), or -1 on an error (in Error()).
    long Read(void* buffer, std::size_t len);

    int Error() const { return error_; }
    FileOpenFailure Failure() const { return failure_; }

private:
    bool Fail(int error, FileOpenFailure failure);
#ifdef _WIN32
    bool OpenPath(const std::string& path, bool refuseLinks);
#endif
    // A file descriptor, or a Windows HANDLE (whose invalid value is also -1).
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
    int error_ = 0;
    FileOpenFailure failure_ = FileOpenFailure::None;
};

// Size in bytes of a regular file, or nothing when there is no such file.
std::optional<std::uint64_t> FileSize(const std::string& path);

// The separator the platform puts between folders.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif
