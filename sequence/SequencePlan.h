#pragma once
// What the install sequence reads of the install plan. The plan window, which holds the plan
// for the whole run, implements it; this layer cannot see that one.

#include <string>

class SequencePlan {
public:
    virtual ~SequencePlan() = default;
    virtual std::string ModelList() const = 0;
    virtual std::string Version() const = 0;
    virtual std::string PatchLevel() const = 0;
    virtual std::string ReleaseFile() const = 0;
    virtual std::string ReleaseFileSize() const = 0;
    virtual std::string PatchFile() const = 0;
    virtual std::string PatchFileSize() const = 0;
    virtual std::string HelpFile() const = 0;
    virtual std::string HelpFileSize() const = 0;
    virtual std::string OtherFiles() const = 0;
    virtual std::string OtherFileSize() const = 0;
    virtual bool KeepOldFiles() const = 0;
    virtual std::string CompactionTime() const = 0;
    // The folder of the package description file, ending in a separator.
    virtual std::string PackageFolder() const = 0;
    // The PC's own address, which the router fetches the files from.
    virtual std::string HostAddress() const = 0;
};
