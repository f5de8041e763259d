/*
 * Turns a typed path into a folder and a file name, loads that file as a profile and copies its
 * keys into the plan, then decides whether the plan is complete enough to go on. The checks run
 * from fatal to doubtful: a missing file and missing data end with an error, while a missing model
 * list is left to the operator's answer. A false return does not restore the plan's earlier
 * contents.
 */
#include "PackageReader.h"

#include "ProfileFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/files/FileIO.h"
#include "platform/files/Folders.h"
#include "platform/text/Text.h"

namespace {

const char* const kReadError = "読み込みエラー";
const char* const kNotFound =
    "バージョンアップ情報ファイルが見つかりません。\r\n"
    "もう一度、バージョンアップ情報ファイルのパスを確認して下さい。";
const char* const kMissingInfo =
    "バージョンアップ情報ファイルから必要な情報を読み込むことができませんでした。\r\n"
    "ファイルを確認の上、再度選択してください。";
const char* const kNoModelCaption = "警告";
const char* const kNoModel =
    "バージョンアップ情報ファイルから機種判別情報を読み込むことができませんでした。\r\n"
    "このままバージョンアップを行った場合、正常にバージョンアップできないことがあります。\r\n"
    "\r\n"
    "バージョンアップを行いますか？";

// Clears what the description file supplies and leaves the package folder, file name and host
// address alone. A field added to ReadPackage needs its line here too, or a second package would
// inherit the value of the first.
void ResetPlan(InstallPlan& plan) {
    plan.SetModelList("");
    plan.SetVersion("");
    plan.SetPatchLevel("");
    plan.SetReleaseFile("");
    plan.SetReleaseFileSize("");
    plan.SetPatchFile("");
    plan.SetPatchFileSize("");
    plan.SetHelpFile("");
    plan.SetHelpFileSize("");
    plan.SetOtherFiles("");
    plan.SetOtherFileSize("");
    plan.SetKeepOldFiles(false);
    plan.SetCompactionTime("");
}

// The other files as written, but without the blanks that a list written "a.rsc, b.rsc" puts
// around its names: those would become part of the name the router is told to fetch. Blanks
// inside a name stay.
std::string TrimListedNames(const std::string& list) {
    // With "a.rsc, b.rsc" the first comma is at 5, the next piece " b.rsc" is trimmed, and the
    // result is "a.rsc,b.rsc". Commas are kept even around empty pieces, so "a,,b" stays as it is.
    std::string result;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = list.find(',', from);
        result += text::Trim(std::string_view(list).substr(from, comma == std::string::npos ? std::string::npos
                                                                                            : comma - from));
        if (comma == std::string::npos) return result;
        result += ',';
        from = comma + 1;
    }
}

}  // namespace

void SplitPackagePath(const std::string& path, const std::string& currentFolder, std::string& folder,
                      std::string& fileName) {
    // The test i-- > 0 visits the last index down to 0 and ends at once for an empty path.
    // "pkg/up.ini" splits at 3 into "pkg/" and "up.ini"; such a relative folder is not joined to
    // currentFolder.
    for (std::size_t i = path.size(); i-- > 0;) {
        if (IsFolderSeparator(path[i])) {
            folder = path.substr(0, i + 1);
            fileName = path.substr(i + 1);
            return;
        }
    }
    folder = currentFolder;
    // ReadPackage joins folder and name by plain concatenation and relies on this separator.
    if (folder.empty() || !IsFolderSeparator(folder.back())) folder += FolderSeparator();
    fileName = path;
}

bool ReadPackage(const std::string& path, const std::string& currentFolder, InstallPlan& plan, Dialogs& dialogs) {
    std::string folder, fileName;
    SplitPackagePath(path, currentFolder, folder, fileName);
    // Stored before the file is looked for, so after a not-found error the plan has the new path
    // but still the old package data.
    plan.SetPackageFolder(folder);
    plan.SetPackageFileName(fileName);

    const std::string file = folder + fileName;
    if (!IsExistingFile(file)) {
        dialogs.Error(kReadError, kNotFound);
        return false;
    }

    // Must precede the reads below, because each passes the plan's present value as the default
    // for an absent key.
    ResetPlan(plan);
    // A file that exists but cannot be read gives an empty profile and ends in the
    // missing-information error below.
    const ProfileFile ini = ProfileFile::Load(file);
    plan.SetModelList(ini.ReadString("Type", "Model", plan.ModelList()));
    plan.SetVersion(ini.ReadString("Version", "Version", plan.Version()));
    plan.SetPatchLevel(ini.ReadString("Patch Level", "Patch", plan.PatchLevel()));
    // Covers both an absent key and one written with nothing after the "=".
    if (plan.PatchLevel().empty()) plan.SetPatchLevel("0");
    // Release, patch and help file names are lowercased, whereas the other files keep their letter
    // case.
    plan.SetReleaseFile(text::LowerCase(ini.ReadString("Release File", "RelFile", plan.ReleaseFile())));
    plan.SetReleaseFileSize(text::LowerCase(ini.ReadString("Release File", "RelFileSize", plan.ReleaseFileSize())));
    plan.SetPatchFile(text::LowerCase(ini.ReadString("Patch File", "PatFile", plan.PatchFile())));
    plan.SetPatchFileSize(text::LowerCase(ini.ReadString("Patch File", "PatFileSize", plan.PatchFileSize())));
    plan.SetHelpFile(text::LowerCase(ini.ReadString("Help File", "help", plan.HelpFile())));
    plan.SetHelpFileSize(text::LowerCase(ini.ReadString("Help File", "HelpFileSize", plan.HelpFileSize())));
    plan.SetOtherFiles(TrimListedNames(ini.ReadString("Other Files", "file", plan.OtherFiles())));
    plan.SetOtherFileSize(ini.ReadString("Other Files", "filesize", plan.OtherFileSize()));
    // "notdelete=1" keeps the old files; "0", or a word such as "yes" that is no integer, leaves
    // the flag false.
    plan.SetKeepOldFiles(ini.ReadBool("Old Firm Delete", "notdelete", plan.KeepOldFiles()));
    plan.SetCompactionTime(ini.ReadString("Options", "OptCompTime", plan.CompactionTime()));

    // A version and at least one of the release and patch files are required.
    if (plan.Version().empty() || (plan.ReleaseFile().empty() && plan.PatchFile().empty())) {
        dialogs.Error(kReadError, kMissingInfo);
        return false;
    }
    // Asked last, so the operator is not questioned about a package that would be refused anyway.
    if (plan.ModelList().empty() &&
        !dialogs.Ask(kNoModelCaption, kNoModel, MsgIcon::Warning, MsgResult::No))
        return false;
    return true;
}
