#include "uStartDlg.h"

#include "PackageCheck.h"
#include "uProductDlg.h"
#include "uSelectDlg.h"
#include "platform/net/HostInfo.h"
#include "platform/ui/Dialogs.h"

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
    // Every file the install sends is checked now, read to its end, before the router is
    // contacted: a fault found after the router's old files are deleted would leave it
    // without firmware.
    const PackageCheck check = CheckPackageFiles(*this);
    if (!check.ok) {
        services_.dialogs.Error(PackageCheck::kCaption, check.text);
        return;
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
