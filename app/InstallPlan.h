/*
 * Keeps the plan as text plus one flag behind the SequencePlan interface, so code that knows only
 * that interface can read it. ReadPackage fills it through the public setters, and a later call
 * overwrites the same object. The rules about which fields may be empty are kept by the reader and
 * not here.
 */
#pragma once
// The install plan: what the package description file says, where the package lies, and the
// PC's own address. Filled by the package reader (HostAddress by the plan window) and read by
// every later stage through these accessors, which return copies and check nothing.

#include <string>

#include "sequence/SequencePlan.h"

// Sizes and times stay text as read from the description file; whoever needs a number must convert
// it and cope with an empty string.
class InstallPlan : public SequencePlan {
public:
    std::string ModelList() const override { return modelList_; }
    std::string Version() const override { return version_; }
    // ReadPackage puts "0" here when the file names no patch level.
    std::string PatchLevel() const override { return patchLevel_; }
    // After a successful ReadPackage this or PatchFile may be empty, but not both.
    std::string ReleaseFile() const override { return releaseFile_; }
    std::string ReleaseFileSize() const override { return releaseFileSize_; }
    std::string PatchFile() const override { return patchFile_; }
    std::string PatchFileSize() const override { return patchFileSize_; }
    std::string HelpFile() const override { return helpFile_; }
    std::string HelpFileSize() const override { return helpFileSize_; }
    // A single string with the names separated by commas, without blanks around them.
    std::string OtherFiles() const override { return otherFiles_; }
    std::string OtherFileSize() const override { return otherFileSize_; }
    bool KeepOldFiles() const override { return keepOldFiles_; }
    std::string CompactionTime() const override { return compactionTime_; }
    // ReadPackage stores it with a trailing separator, so a file name can be appended directly.
    std::string PackageFolder() const override { return packageFolder_; }
    // Not part of SequencePlan, so it is reachable only through InstallPlan itself.
    std::string PackageFileName() const { return packageFileName_; }
    std::string HostAddress() const override { return hostAddress_; }

    void SetModelList(const std::string& v) { modelList_ = v; }
    void SetVersion(const std::string& v) { version_ = v; }
    void SetPatchLevel(const std::string& v) { patchLevel_ = v; }
    void SetReleaseFile(const std::string& v) { releaseFile_ = v; }
    void SetReleaseFileSize(const std::string& v) { releaseFileSize_ = v; }
    void SetPatchFile(const std::string& v) { patchFile_ = v; }
    void SetPatchFileSize(const std::string& v) { patchFileSize_ = v; }
    void SetHelpFile(const std::string& v) { helpFile_ = v; }
    void SetHelpFileSize(const std::string& v) { helpFileSize_ = v; }
    void SetOtherFiles(const std::string& v) { otherFiles_ = v; }
    void SetOtherFileSize(const std::string& v) { otherFileSize_ = v; }
    void SetKeepOldFiles(bool v) { keepOldFiles_ = v; }
    void SetCompactionTime(const std::string& v) { compactionTime_ = v; }
    void SetPackageFolder(const std::string& v) { packageFolder_ = v; }
    void SetPackageFileName(const std::string& v) { packageFileName_ = v; }

protected:
    // Only the plan window determines the PC's address.
    void SetHostAddress(const std::string& v) { hostAddress_ = v; }

private:
    std::string modelList_, version_, patchLevel_, releaseFile_, releaseFileSize_, patchFile_, patchFileSize_,
        helpFile_, helpFileSize_, otherFiles_, otherFileSize_, compactionTime_, packageFolder_, packageFileName_,
        hostAddress_;
    // The only member that needs an initial value, since the strings start out empty.
    bool keepOldFiles_ = false;
};
