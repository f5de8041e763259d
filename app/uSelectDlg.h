#pragma once
// The connection window: the operator chooses how the PC controls the router (its telnet
// command line over the IP network, or a serial console cable) and types the router's IPv4
// address. OK checks the address and that the router answers an ICMP echo request, then opens
// the login window. The choice and the address stay here, where the console channel, the login
// and the install sequence read them.

#include <memory>
#include <string>

#include "AppServices.h"
#include "PickList.h"
#include "WizardWindows.h"
#include "console/ConnectionChoice.h"
#include "platform/net/IcmpEcho.h"
#include "platform/ui/Form.h"

// Modifier keys held down with a mouse click.
struct TShiftState {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
};

class TSelectDlg : public Form, public ConnectionChoice {
public:
    static constexpr const char* kCaption = "インストール方法の選択";
    static constexpr const char* kLabel1 = "対象機器を制御する為の方法を選択して下さい。";
    static constexpr const char* kLabel2 = "対象機器のIPｱﾄﾞﾚｽ：";
    static constexpr const char* kRadioGroup = "制御方法";
    static constexpr const char* kItemIP = "IPﾈｯﾄﾜｰｸ経由";
    static constexpr const char* kItemSerial = "ｼﾘｱﾙﾎﾟｰﾄ経由";
    static constexpr const char* kbSerialConf = "設定";
    static constexpr const char* kbReturn = "戻る";
    static constexpr const char* kbOK = "OK";
    static constexpr const char* kbCancel = "キャンセル";
    static constexpr int kMaxAddressLength = 15;

    static constexpr const char* kInputError = "入力エラー";
    static constexpr const char* kNoAddress = "IPアドレスを入力して下さい。";
    static constexpr const char* kOwnAddress =
        "入力されたIPアドレスは対象機器のアドレスではありません。\r\n対象機器のIPアドレスを入力して下さい。";
    static constexpr const char* kBadAddress = "IPアドレスの形式が正しくありません。";
    static constexpr const char* kCommError = "通信エラー";
    static constexpr const char* kNoAnswer =
        "通信ができませんでした。\r\n設定及び、ケーブル等が抜けていないかどうか\r\n確認して下さい。";

    // The echo check: each request waits this long for its answer, and the check gives up
    // after this many requests went unanswered.
    static constexpr int kEchoTimeoutMs = 5000;
    static constexpr int kSilentEchoLimit = 4;
    // Redirects are not counted as unanswered, but a path that does nothing but redirect must
    // not keep the window waiting for ever: after this many in one check, the router is
    // taken as unreachable.
    static constexpr int kRedirectLimit = 16;
    // The install sequence's step period (its Timer2) for each control path.
    static constexpr int kIPStepMs = 1000;
    static constexpr int kSerialStepMs = 1500;

    TSelectDlg(const AppServices& services, WizardWindows& windows);
    ~TSelectDlg() override;

    // What the console channel and the login read.
    int ControlPath() const override { return RadioGroup.ItemIndex; }
    std::string RouterAddress() const override { return eIPAddr_; }

    const std::string& Label1() const { return label1_; }
    const std::string& Label2() const { return label2_; }
    PickList RadioGroup;
    bool bSerialConfEnabled() const { return RadioGroup.ItemIndex == 1; }
    const std::string& eIPAddr() const { return eIPAddr_; }
    void SeteIPAddr(const std::string& text);

    // The window asks for the keyboard focus in the address field (all its text selected
    // when asked so); the view moves it whenever the count goes up.
    int eIPAddrFocusRequests() const { return focusRequests_; }
    bool eIPAddrSelectAll() const { return selectAll_; }

    // An echo check is running: the window takes no input and the hourglass shows.
    bool Checking() const { return checking_; }
    // Requests of the running (or last) check that went unanswered.
    int TimeoutCount() const { return timeoutCount_; }

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

    // The operator picks a control path (RadioGroupClick follows).
    void SelectRadioGroup(int index);
    void RadioGroupClick();
    void bSerialConfClick();
    // Key is the character typed into the address field; set to 0 it is dropped.
    void eIPAddrKeyPress(char& Key);
    // A mouse button went down on the window's own area at X, Y.
    void FormMouseDown(TShiftState Shift, int X, int Y);
    void bReturnClick();
    void bCancelClick() { Close(); }
    void bOKClick();
    // The outcome of one echo request of the check.
    void ICMPClientReply(const EchoResult& result);

private:
    void RequestFocus(bool selectAll);
    void SendEcho();
    void EndCheck();
    void OpenLogin();

    const AppServices& services_;
    WizardWindows& windows_;
    std::string label1_;
    std::string label2_;
    std::string eIPAddr_;
    int focusRequests_ = 0;
    bool selectAll_ = false;
    bool checking_ = false;
    int timeoutCount_ = 0;
    int redirectCount_ = 0;
    // Answers of the echo facility may arrive after this window has gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
