/*
 * Builds a path from a folder and an entry name and tests whether that entry exists; the path
 * found keeps the caller's spelling.
 */
#include <windows.h>

#include "platform/files/FileLookup.h"
#include "platform/text/WinText.h"

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    char last = folder.back();
    if (last == '\\' || last == '/') return folder + name;
    return folder + "\\" + name;
}

// The file system ignores letter case already; this only checks that the entry exists.
std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& name) {
    // A separator or colon would let the name reach another folder, a drive or an alternate
    // stream, so only a single entry name goes on.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/:") != std::string::npos)
        return std::nullopt;
    std::string path = JoinPath(folder, name);
    DWORD attr = ::GetFileAttributesW(Utf8ToWide(path).c_str());
    if (attr == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return path;
}
