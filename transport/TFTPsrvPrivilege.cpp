/*
 * Sorts out bind errors caused by missing rights and builds the shell command that grants them,
 * with the program's path quoted when needed.
 */
#include "TFTPsrvPrivilege.h"

#include <cerrno>

#include "platform/files/Folders.h"

namespace {
std::string ShellQuoted(const std::string& s) {
    // An empty string is not plain, so it comes out as a pair of quotes.
    bool plain = !s.empty();
    for (char c : s) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':';
        if (!safe) plain = false;
    }
    if (plain) return s;
    std::string r = "'";
    for (char c : s) {
        // A single quote closes the string, adds an escaped quote and reopens it: it's becomes
        // 'it'\''s'.
        if (c == '\'')
            r += "'\\''";
        else
            r += c;
    }
    return r + "'";
}
}  // namespace

bool IsBindPermissionError(int code) {
#ifdef _WIN32
    (void)code;
    return false;
#else
    return code == EACCES || code == EPERM;
#endif
}

std::string GrantBindCommand(const std::string& capabilities) {
    std::string program = ExecutablePath();
    if (program.empty()) program = "PROGRAM";
    return "sudo setcap " + capabilities + "+ep " + ShellQuoted(program);
}
