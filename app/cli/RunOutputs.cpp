#include "RunOutputs.h"

#include <fstream>
#include <system_error>

#include "platform/files/FileIO.h"

namespace fs = std::filesystem;

std::string LogFolder::Make(const std::string& path) {
    std::error_code ec;
    const fs::path dir = fs::absolute(PathFromUtf8(path), ec);
    if (ec) return ec.message();
    // The folders that are missing, from the outermost in, so that Unmake takes away just those.
    std::vector<fs::path> missing;
    for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.insert(missing.begin(), p);
        if (p == p.parent_path()) break;
    }
    for (const fs::path& p : missing) {
        if (!fs::create_directory(p, ec) && ec) {
            Unmake();
            return ec.message();
        }
        made_.push_back(p);
    }
    if (!fs::is_directory(dir, ec)) return "not a folder";
    path_ = Utf8FromPath(dir);
    return "";
}

void LogFolder::Unmake() {
    std::error_code ec;
    // Innermost first; a folder that holds anything stays.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ec);
    made_.clear();
}

std::string ReportPlaceFault(const std::string& path) {
    std::error_code ec;
    const fs::path file = fs::absolute(PathFromUtf8(path), ec);
    if (ec) return ec.message();
    // Named as given: the operator's own words, not the system's form of them.
    if (!fs::is_directory(file.parent_path(), ec)) return "no folder " + Utf8FromPath(PathFromUtf8(path).parent_path());
    const fs::file_status status = fs::status(file, ec);
    if (fs::is_directory(status)) return "a folder, not a file";
    if (fs::exists(status)) {
        // Opened for appending, which changes nothing in it.
        std::ofstream probe(file, std::ios::binary | std::ios::app);
        return probe ? "" : "the file cannot be written";
    }
    std::string why;
    if (CreateNewFileBytes(Utf8FromPath(file), "", why) != NewFileResult::Written) return "cannot be made: " + why;
    fs::remove(file, ec);
    return "";
}
