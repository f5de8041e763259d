#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/File.h"

static FileOpenFailure Classify(int err) {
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

bool InputFile::Open(const std::string& path) {
    Close();
    // O_NONBLOCK so that a named pipe cannot hang the open; it is refused below anyway.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    int err = 0;
    if (fd < 0) {
        err = errno;
    } else {
        struct stat st {};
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
    }
    if (err != 0) {
        error_ = err;
        failure_ = Classify(err);
        return false;
    }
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
