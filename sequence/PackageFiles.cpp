#include "PackageFiles.h"

#include "platform/text/Text.h"

namespace {

const char* const kReleaseKind = ".rez";
const char* const kPatchKind = ".paz";
const char* const kHelpKind = ".hlp";
const char* const kOtherKind = ".rsc";

}  // namespace

std::vector<std::string> PackageFileNames(const SequencePlan& plan) {
    std::vector<std::string> names;
    for (const std::string& name : {plan.ReleaseFile(), plan.PatchFile(), plan.HelpFile()})
        if (!name.empty()) names.push_back(name);
    const std::string others = plan.OtherFiles();
    std::size_t from = 0;
    while (!others.empty()) {
        const std::size_t comma = others.find(',', from);
        const std::string name = others.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!name.empty()) names.push_back(name);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return names;
}

std::string ExpectedFileSize(const SequencePlan& plan, const std::string& file) {
    const std::string name = text::LowerCase(file);
    if (text::Pos(kReleaseKind, name) > 0) return plan.ReleaseFileSize();
    if (text::Pos(kPatchKind, name) > 0) return plan.PatchFileSize();
    if (text::Pos(kHelpKind, name) > 0) return plan.HelpFileSize();
    if (text::Pos(kOtherKind, name) > 0) return plan.OtherFileSize();
    return std::string();
}
