#include "FleetPackage.h"

#include "app/PackageReader.h"
#include "platform/files/FileIO.h"
#include "platform/files/FileLookup.h"
#include "platform/files/Folders.h"
#include "platform/ui/Dialogs.h"

namespace {

// The package window's boxes, kept instead of shown; its questions answered by the policy.
class KeptBoxes : public Dialogs {
public:
    explicit KeptBoxes(AnswerPolicy answer) : answer_(answer) {}
    MsgResult MessageBox(const std::string& caption, const std::string& text, MsgIcon, MsgButtons buttons,
                         MsgResult) override {
        if (first.empty()) first = caption + ": " + OneLine(text);
        if (buttons == MsgButtons::YesNo)
            return answer_ == AnswerPolicy::Yes ? MsgResult::Yes : MsgResult::No;
        return MsgResult::OK;
    }
    std::string first;

private:
    static std::string OneLine(std::string text) {
        std::string out;
        // The box's lines joined by one blank, an empty line between them included.
        for (char c : text) {
            if (c == '\r') continue;
            if (c != '\n')
                out += c;
            else if (!out.empty() && out.back() != ' ')
                out += ' ';
        }
        return out;
    }
    AnswerPolicy answer_;
};

}  // namespace

std::string CheckFleetPackage(const std::string& path, AnswerPolicy answer) {
    InstallPlan plan;
    KeptBoxes boxes(answer);
    if (!ReadPackage(path, CurrentFolder(), plan, boxes))
        return boxes.first.empty() ? "refused" : boxes.first;

    std::vector<std::string> names = {plan.ReleaseFile(), plan.PatchFile(), plan.HelpFile()};
    const std::string others = plan.OtherFiles();
    for (std::size_t from = 0; !others.empty();) {
        const std::size_t comma = others.find(',', from);
        names.push_back(others.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    for (const std::string& name : names) {
        if (name.empty()) continue;
        const std::optional<std::string> found = FindFileNoCase(plan.PackageFolder(), name);
        if (!found || !IsExistingFile(*found)) return "no file " + name + " in " + plan.PackageFolder();
        // Each byte, so that a file that cannot be read all through is found now, not
        // while a router waits for it.
        if (!ReadFileBytes(*found)) return name + " cannot be read";
    }
    return {};
}
