/*
 * Creates a file only if its name is free and writes the bytes straight to the descriptor,
 * removing the file again if a write or the close fails.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/files/FileIO.h"

NewFileResult CreateNewFileBytes(const std::string& path, const std::string& bytes, std::string& errorText) {
    // O_EXCL refuses a name that exists, a symbolic link included, even a dangling one.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        int err = errno;
        errorText = std::generic_category().message(err);
        return err == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
    }
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    int err = 0;
    while (left > 0) {
        // May take fewer bytes than asked; the loop then goes on from the first unwritten one.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The descriptor is closed even after a failed write, whose error is the one reported.
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) {
        errorText = std::generic_category().message(err);
        ::unlink(path.c_str());
        return NewFileResult::Failed;
    }
    return NewFileResult::Written;
}

std::string ToSystemTextEncoding(const std::string& utf8) { return utf8; }
