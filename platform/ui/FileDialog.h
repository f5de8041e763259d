#pragma once
// The file-open dialog. In the program the toolkit's dialog; in tests a scripted one that
// returns planned picks and records what was asked.

#include <optional>
#include <string>
#include <utility>
#include <vector>

// One entry of a filter: what the operator reads, and the patterns it lists ("*.ini").
struct FileFilterEntry {
    std::string description;
    std::string patterns;
    bool operator==(const FileFilterEntry&) const = default;
};

// Splits a filter written as "description|patterns|description|patterns". A trailing
// description without patterns is dropped.
std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter);

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Lets the operator pick one existing file. initialPath is a folder or a file whose folder
    // the dialog starts in. Returns the full path, or nothing when the operator cancelled.
    virtual std::optional<std::string> OpenFile(const std::string& title,
                                                const std::vector<FileFilterEntry>& filter,
                                                const std::string& initialPath) = 0;
};
