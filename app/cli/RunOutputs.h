#pragma once
// Where a morvane-cli run writes, checked before any router is contacted: a report that could
// not be written after every install would lose the run's record. The log folder is made only
// once nothing else can refuse the run, and unmade again if the report's place is refused
// after it, so that a refused run leaves no folder behind.

#include <filesystem>
#include <string>
#include <vector>

class LogFolder {
public:
    // Makes the folder and each missing folder above it: "", else why it cannot.
    std::string Make(const std::string& path);
    // The folder, absolute, in UTF-8.
    const std::string& Path() const { return path_; }
    // Removes the folders Make made, as long as nothing has been put in them.
    void Unmake();

private:
    std::string path_;
    std::vector<std::filesystem::path> made_;  // outermost first
};

// "" when the report can be written at path (a file there would be replaced), else why not.
// Nothing is left at path by the check.
std::string ReportPlaceFault(const std::string& path);
