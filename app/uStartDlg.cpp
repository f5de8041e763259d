/*
 * Runs the install plan window, which is itself the InstallPlan it describes and checks. Showing
 * it builds the welcome text from the plan and records the PC's address. OK looks for the plan's
 * firmware files in the package folder and moves on to the connection window, while the return
 * button goes back to the package window.
 */
#include "uStartDlg.h"

#include "uProductDlg.h"
#include "uSelectDlg.h"
#include "platform/ui/Dialogs.h"
#include "platform/files/FileIO.h"
#include "platform/files/FileLookup.h"
#include "platform/net/HostInfo.h"

namespace {

const char* const kReadError = "読み込みエラー";

// Pairs the InstallPlan getter for a file name with the message shown when that file is absent.
struct RequiredFile {
    std::string (InstallPlan::*name)() const;
    const char* missing;
};

const RequiredFile kRequiredFiles[] = {
    {&InstallPlan::ReleaseFile,
     "カレントディレクトリにリリースファイルが見つかりません。\r\n"
     "リリースファイルをカレントディレクトリにコピーして下さい。"},
    {&InstallPlan::PatchFile,
     "カレントディレクトリにパッチファイルが見つかりません。\r\n"
     "パッチファイルをカレントディレクトリにコピーして下さい。"},
    {&InstallPlan::HelpFile,
     "カレントディレクトリにヘルプファイルが見つかりません。\r\n"
     "ヘルプファイルをカレントディレクトリにコピーして下さい。"},
};

}  // namespace

TStartDlg::TStartDlg(const AppServices& services, WizardWindows& windows)
    : Form(services.loop, "TStartDlg"), services_(services), windows_(windows) {}

std::string TStartDlg::WelcomeText(const InstallPlan& plan, const std::string& previous) {
    const std::string version = plan.Version();
    // Tested first because the two checks below would also match a plan naming both files, and
    // would then mention just one of them.
    if (!plan.ReleaseFile().empty() && !plan.PatchFile().empty())
        return "このTessarineは、ﾌｧｰﾑｳｴｱVer." + version + " pl." + plan.PatchLevel() + " をｲﾝｽﾄｰﾙします。";
    if (!plan.PatchFile().empty())
        return "このTessarineは、ﾌｧｰﾑｳｴｱVer." + version + "用のﾊﾟｯﾁﾌｧｲﾙ" + plan.PatchFile() + " をｲﾝｽﾄｰﾙします。";
    if (!plan.ReleaseFile().empty())
        return "このTessarineは、ﾌｧｰﾑｳｴｱVer." + version + "のﾘﾘｰｽﾌｧｲﾙ" + plan.ReleaseFile() + " をｲﾝｽﾄｰﾙします。";
    return previous;
}

void TStartDlg::FormShow() {
    SetCaption(kCaption);
    // The current text is passed in so that it survives when the plan names neither a release nor
    // a patch file.
    welcomeMsg1_ = WelcomeText(*this, welcomeMsg1_);
    welcomeMsg2_ = kWelcomeMsg2;
    routerIcon_ = kRouterIcon;
    SetHostAddress(services_.host.FirstIPv4Address());
    Changed();
}

void TStartDlg::bOKClick() {
    for (const RequiredFile& f : kRequiredFiles) {
        const std::string name = (this->*f.name)();
        // An empty name means the plan has no such file: with just a patch file named, the release
        // and help entries are skipped.
        if (name.empty()) continue;
        // A folder or device under the file's name is no firmware file.
        const std::optional<std::string> found = FindFileNoCase(PackageFolder(), name);
        if (!found || !IsExistingFile(*found)) {
            services_.dialogs.Error(kReadError, f.missing);
            return;
        }
    }
    Hide();
    windows_.SelectDlg->Show();
}

void TStartDlg::bReturnClick() {
    Hide();
    windows_.ProductDlg->Show();
}

void TStartDlg::FormCloseQuery(bool& canClose) {
    windows_.ProductDlg->Close();
    // Read after Close, as it tells whether the package window refused; if it did, this window
    // stays open too.
    canClose = !windows_.ProductDlg->CloseRefused();
}
