#pragma once
// The install plan window: tells the operator what the package will install, checks every file
// the install will send (PackageCheck.h) before the wizard goes on, and holds the install plan
// that every later stage reads.

#include <string>

#include "AppServices.h"
#include "InstallPlan.h"
#include "WizardWindows.h"
#include "platform/ui/Form.h"

class TStartDlg : public Form, public InstallPlan {
public:
    static constexpr const char* kCaption = "インストール内容";
    static constexpr const char* kWelcomeMsg2 =
        "ﾌｧｰﾑｳｴｱのｲﾝｽﾄｰﾙを始める前に、このｱﾌﾟﾘｹｰｼｮﾝを実行しているPCと,ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ対象の製品が"
        "Ethernetを経由して通信できるように設定をしてからお使い下さい。";
    static constexpr const char* kbReturn = "戻る";
    static constexpr const char* kbOK = "次へ";
    static constexpr const char* kbCancel = "キャンセル";
    // The name of the router picture among the program's resources.
    static constexpr const char* kRouterIcon = "VX";

    TStartDlg(const AppServices& services, WizardWindows& windows);

    const std::string& welcomeMsg1() const { return welcomeMsg1_; }
    const std::string& welcomeMsg2() const { return welcomeMsg2_; }
    const std::string& RouterIcon() const { return routerIcon_; }

    // What the package installs, by the files the plan names; previous when it names neither.
    static std::string WelcomeText(const InstallPlan& plan, const std::string& previous);

    void FormShow() override;
    void bOKClick();
    void bReturnClick();
    void bCancelClick() { Close(); }
    void FormCloseQuery(bool& canClose) override;

private:
    const AppServices& services_;
    WizardWindows& windows_;
    std::string welcomeMsg1_;
    std::string welcomeMsg2_;
    std::string routerIcon_;
};
