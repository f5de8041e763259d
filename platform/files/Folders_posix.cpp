/*
 * Finds the current, executable and temporary folders through POSIX calls, /proc and the
 * environment. ExecutableFolder cuts the path from ExecutablePath and falls back to CurrentFolder
 * when that path has no slash.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/files/Folders.h"

std::string CurrentFolder() {
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return {};
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

std::string ExecutablePath() {
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n <= 0) return {};
        // readlink cuts a long target without an error and adds no terminator, so a result that
        // fills the buffer may be incomplete and is read again into a larger one.
        if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
        if (buf.size() > (1u << 20)) return {};
        buf.resize(buf.size() * 2);
    }
}

std::string ExecutableFolder() {
    const std::string path = ExecutablePath();
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return CurrentFolder();
    // An executable directly under the root gives "/", not an empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TempFolder() {
    const char* dir = std::getenv("TMPDIR");
    std::string folder = dir && *dir ? dir : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

char FolderSeparator() { return '/'; }

bool IsFolderSeparator(char c) { return c == '/'; }
