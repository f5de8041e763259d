#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "platform/files/FileLookup.h"

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    std::string exact = JoinPath(folder, name);
    struct stat st {};
    if (::stat(exact.c_str(), &st) == 0) return exact;

    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = ::readdir(dir)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            // Of several names that differ only in case, take the first in sorted order so
            // the choice does not depend on the directory's order.
            std::string candidate = JoinPath(folder, e->d_name);
            if (!found || candidate < *found) found = candidate;
        }
    }
    ::closedir(dir);
    return found;
}
