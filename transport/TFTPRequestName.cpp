#include "TFTPRequestName.h"

#include <optional>
#include <vector>

#include "platform/files/File.h"
#include "platform/files/FileLookup.h"

namespace {
bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// "..", and also "...", ". ." and the like, which Windows path rules shrink to "..".
bool IsParentPart(std::string_view part) {
    int dots = 0;
    for (char c : part) {
        if (c == '.')
            ++dots;
        else if (c != ' ')
            return false;
    }
    return dots >= 2;
}
}  // namespace

RequestName ResolveRequestName(const std::string& root, std::string_view name, std::string& relative) {
    if (name.empty() || IsSeparator(name[0])) return RequestName::Refused;
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return RequestName::Refused;

    // Every part is checked before the file system is asked anything, so that a refused
    // name is refused whatever exists.
    std::vector<std::string_view> parts;
    for (std::size_t i = 0; i <= name.size();) {
        std::size_t end = i;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        std::string_view part = name.substr(i, end - i);
        if (IsParentPart(part)) return RequestName::Refused;
        if (!part.empty() && part != ".") parts.push_back(part);
        i = end + 1;
    }
    if (parts.empty()) return RequestName::Refused;  // only the folder itself is named

    // The case-insensitive match of each part, as the folder on disk spells it.
    std::string folder = root;
    relative.clear();
    auto append = [&](const std::string& name) {
        if (!relative.empty()) relative += kPathSeparator;
        relative += name;
    };
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
        std::optional<std::string> found = FindFileNoCase(folder, std::string(parts[k]));
        if (!found) return RequestName::NotFound;
        append(found->substr(JoinPath(folder, "").size()));
        folder = *found;
    }
    std::string last(parts.back());
    std::optional<std::string> found = FindFileNoCase(folder, last);
    // Without a match the name is opened as asked, so that the open reports the real
    // reason (missing, or a folder we may not read).
    append(found ? found->substr(JoinPath(folder, "").size()) : last);
    // "name/" asks for a folder; the open refuses it when name is a file.
    if (IsSeparator(name.back())) relative += kPathSeparator;
    return RequestName::Ok;
}
