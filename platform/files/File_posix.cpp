#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files/File.h"

namespace {

FileOpenFailure Classify(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return FileOpenFailure::NotFound;
        case EACCES:
        case EPERM:
            return FileOpenFailure::AccessDenied;
        case EWOULDBLOCK:
        case ETXTBSY:
        case EBUSY:
            return FileOpenFailure::InUse;
        case EISDIR:
        case ENXIO:   // a socket, or a device without its driver
        case ENODEV:  // a device without its driver, on some kernels
            return FileOpenFailure::NotAFile;
        default:
            return FileOpenFailure::Other;
    }
}

// O_NONBLOCK so that a named pipe cannot hang the open; it is refused afterwards anyway.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
// Folders on the way are only passed through: the right to search them is enough.
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Checks a descriptor just opened for reading: a plain file that no writer holds locked.
// Returns 0, or the error that refuses it (the descriptor is then closed).
int Accept(int fd) {
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (S_ISDIR(st.st_mode)) {
        err = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        err = ENODEV;
    } else if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        // A writer holding an exclusive lock: the POSIX form of a sharing conflict.
        err = errno;
    }
    if (err != 0) ::close(fd);
    return err;
}

}  // namespace

bool InputFile::Fail(int error, FileOpenFailure failure) {
    error_ = error;
    failure_ = failure;
    return false;
}

bool InputFile::Open(const std::string& path) {
    Close();
    int fd = ::open(path.c_str(), kOpenFlags);
    if (fd < 0) return Fail(errno, Classify(errno));
    if (int err = Accept(fd)) return Fail(err, Classify(err));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handle_ = fd;
    error_ = 0;
    failure_ = FileOpenFailure::None;
    return true;
}

bool InputFile::OpenBeneath(const std::string& root, const std::string& relative) {
    Close();
    std::vector<std::string> parts;
    for (std::size_t i = 0; i <= relative.size();) {
        std::size_t end = relative.find('/', i);
        if (end == std::string::npos) end = relative.size();
        if (end > i) parts.push_back(relative.substr(i, end - i));
        i = end + 1;
    }
    if (parts.empty()) return Fail(EISDIR, FileOpenFailure::NotAFile);  // the folder itself
    const bool wantFolder = relative.back() == '/';

    int dir = ::open(root.empty() ? "." : root.c_str(), kFolderFlags);
    if (dir < 0) return Fail(errno, Classify(errno));
    // Each part is opened relative to the folder opened before it and without following a
    // link, so that no rename or new link between two steps can lead outside.
    int fd = -1;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const bool last = k + 1 == parts.size();
        const int flags = last ? kOpenFlags | O_NOFOLLOW | (wantFolder ? O_DIRECTORY : 0)
                               : kFolderFlags | O_NOFOLLOW;
        fd = ::openat(dir, parts[k].c_str(), flags);
        const int err = errno;
        if (fd < 0) {
            // A link gives ELOOP, or ENOTDIR where a folder was asked for.
            struct stat st {};
            const bool link = (err == ELOOP || err == ENOTDIR) &&
                              ::fstatat(dir, parts[k].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
            ::close(dir);
            return Fail(err, link ? FileOpenFailure::Outside : Classify(err));
        }
        ::close(dir);
        dir = fd;
    }
    if (int err = Accept(fd)) return Fail(err, Classify(err));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handle_ = fd;
    error_ = 0;
    failure_ = FileOpenFailure::None;
    return true;
}

void InputFile::Close() {
    if (handle_ != kNoHandle) ::close(static_cast<int>(handle_));  // also drops the lock
    handle_ = kNoHandle;
}

long InputFile::Read(void* buffer, std::size_t len) {
    if (handle_ == kNoHandle) {
        error_ = EBADF;
        return -1;
    }
    std::size_t got = 0;
    // A regular file may still return less than asked (signals, network file systems);
    // callers take a short read for the end of the file, so fill the buffer.
    while (got < len) {
        ssize_t n = ::read(static_cast<int>(handle_), static_cast<char*>(buffer) + got, len - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<long>(got);
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}
