#pragma once
// The install plan as the plan window would hold it after reading a package, for tests of the
// sequence that need no package file: a release of the VX500 with patch level 1 by default.

#include <string>

#include "sequence/SequencePlan.h"

namespace seqtest {

// The install plan, as the plan window would hold it after reading a package.
struct Plan : SequencePlan {
    std::string modelList = "VX500", version = "2.4.0", patchLevel = "1";
    std::string releaseFile = "vx5-240.rez", releaseFileSize, patchFile, patchFileSize, helpFile, helpFileSize,
                otherFiles, otherFileSize;
    bool keepOldFiles = false;
    std::string compactionTime, packageFolder, hostAddress = "127.0.0.1";
    std::string ModelList() const override { return modelList; }
    std::string Version() const override { return version; }
    std::string PatchLevel() const override { return patchLevel; }
    std::string ReleaseFile() const override { return releaseFile; }
    std::string ReleaseFileSize() const override { return releaseFileSize; }
    std::string PatchFile() const override { return patchFile; }
    std::string PatchFileSize() const override { return patchFileSize; }
    std::string HelpFile() const override { return helpFile; }
    std::string HelpFileSize() const override { return helpFileSize; }
    std::string OtherFiles() const override { return otherFiles; }
    std::string OtherFileSize() const override { return otherFileSize; }
    bool KeepOldFiles() const override { return keepOldFiles; }
    std::string CompactionTime() const override { return compactionTime; }
    std::string PackageFolder() const override { return packageFolder; }
    std::string HostAddress() const override { return hostAddress; }
};

}  // namespace seqtest
