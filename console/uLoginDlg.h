#pragma once
// TLoginDlg: the login window. It takes the router's user name and password, opens the
// console channel over the chosen path, types four lines into the router's command line, one
// per tick of Timer1, and judges the router's answer, once it is whole, by the character before
// the last of everything received. On success it turns the router's pager off, shows the status window
// and starts the install; on failure it says why and lets the operator try again or closes.

#include <cstdint>
#include <string>

#include "console/ConnectionChoice.h"
#include "console/ConsoleChannel.h"
#include "console/LoginHost.h"
#include "console/ReplyRule.h"
#include "platform/loop/Timer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Screen.h"

class TLoginDlg : public Form, public LoginCapture {
public:
    static constexpr const char* kCaption = "ﾛｸﾞｲﾝ";
    static constexpr const char* kLabel1 = "ﾛｸﾞｲﾝします。\r\nmanager権限以上の権限を持つｱｶｳﾝﾄでﾛｸﾞｲﾝして下さい。";
    static constexpr const char* kLabel2 = "ﾕｰｻﾞ名:";
    static constexpr const char* kLabel3 = "ﾊﾟｽﾜｰﾄﾞ:";
    static constexpr const char* kbOK = "OK";
    static constexpr const char* kbCancel = "キャンセル";
    static constexpr const char* kDefaultUserName = "manager";
    static constexpr int kUserNameMaxLength = 64;  // characters
    static constexpr int kUserPassMaxLength = 32;

    static constexpr int kIpInterval = 1000;
    static constexpr int kSerialInterval = 1500;
    // Sent at once after the login: no pager prompt may interrupt a reply.
    static constexpr const char* kPageOff = "set port page=0\r\nset asyn page=0\r\n";
    // The status window takes over once the router has answered both page settings (a prompt
    // back for each), so that none of their text is left for the install's first reply. The
    // router has printed its prompt at the login, so a quiet line alone does not end the wait
    // (a slow router would get the first listing before its answer): only one prompt back for
    // both, then kPageQuietMs without text, or a message of its own after a prompt, does (the
    // reply rule's table); any router hands over after kPageWaitLimitMs.
    static constexpr int kPageQuietMs = ReplyRule::kQuietMs;
    static constexpr int kPageWaitLimitMs = 60000;
    // A router slow to check a password prints its prompt seconds after the password line. The
    // judgement's tick judges at once when the answer is whole (text came after the password and
    // the transcript ends in a prompt, ": " or "> "); otherwise the following ticks wait for it,
    // and the first tick kAnswerWaitMs after that one judges whatever has come by then.
    static constexpr int kAnswerWaitMs = 10000;

    // The failures, by the message table's numbers.
    static constexpr const char* kCommCaption = "通信エラー";
    static constexpr const char* kLoginCaption = "ログインエラー";
    static constexpr const char* kMessage1 = "対象機器に接続できませんでした。\r\n対象機器とPCの接続を確認して下さい。";
    static constexpr const char* kMessage2 = "対象機器に接続できませんでした。\r\nIPアドレスを確認して下さい。";
    static constexpr const char* kMessage3 =
        "現在、ログインがロックされています。\r\n10数分後に再度実行するか、一度電源\r\nをOFF/ONしてから実行して下さい。";
    static constexpr const char* kMessage4 = "ログインに失敗しました。\r\nユーザ名、パスワードを確認して下さい。";
    static constexpr const char* kMessage5 = "ポートを開けませんでした。";
    static constexpr const char* kLocked = "This device is locked";

    enum class Control { None, txtUserName, txtUserPass, bOK, bCancel };

    TLoginDlg(EventLoop& loop, Dialogs& dialogs, Screen& screen, ConsoleChannel& channel);
    ~TLoginDlg() override;

    // The status window (shown on success) and the connection window (path and address) are
    // wired in once they exist.
    void SetLoginHost(LoginHost* host) { loginHost_ = host; }
    void SetConnectionChoice(const ConnectionChoice* choice) { choice_ = choice; }

    // What the view draws.
    const std::string& Label1() const { return label1_; }
    const std::string& txtUserName() const { return userName_; }
    const std::string& txtUserPass() const { return userPass_; }
    bool bOKEnabled() const { return bOKEnabled_; }
    bool bCancelEnabled() const { return bCancelEnabled_; }
    bool txtUserNameEnabled() const { return userNameEnabled_; }
    bool txtUserPassEnabled() const { return userPassEnabled_; }
    // The control that has (or is to get) the keyboard focus.
    Control ActiveControl() const { return activeControl_; }

    // The operator edits a field (texts beyond the field's length are cut); each runs the
    // field's change handler.
    void SettxtUserName(const std::string& text);
    void SettxtUserPass(const std::string& text);
    // The operator moved the focus (the view tells; nothing is redrawn).
    void SetActiveControl(Control c) { activeControl_ = c; }

    // Hidden state of the exchange.
    const std::string& LoginState() const { return loginState_; }
    const std::string& LoginScript() const { return loginScript_; }
    int LoginCursor() const { return loginCursor_; }
    bool LoginActive() const override { return loginActive_; }
    // The connection window sets it just before showing this window.
    void SetLoginActive(bool active) { loginActive_ = active; }

    Timer Timer1;

    // Handlers.
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void txtUserNameChange();
    void txtUserPassChange();
    // Key is the typed character; a handler sets it to 0 to swallow it.
    void txtUserNameKeyPress(char& Key);
    void txtUserPassKeyPress(char& Key);
    void bOKClick();
    void bCancelClick();
    void Timer1Timer();

    // The console channel's side.
    void AppendLoginState(const std::string& text) override;
    // What the router answered to the page settings so far (the hand-over waits for it).
    const std::string& PageReply() const { return pageReply_; }
    // This attempt has logged in and sent the page settings.
    bool PageSettingsSent() const { return pageSent_; }
    void StopLogin() override;
    void LoginConnectionLost() override { connectionLost_ = true; }

private:
    // The router's answer to the password has come and ends in a prompt.
    bool AnswerWhole() const;
    void Judge();
    void Succeed();
    // The page settings' replies are in, or the wait is over: the status window takes over.
    bool PageWaitOver() const;
    void HandOver();
    // Clean-up after a failure, then the box.
    void Fail(const char* caption, const char* text);
    void SetControlsEnabled(bool enabled);
    void Focus(Control c);

    Dialogs& dialogs_;
    Screen& screen_;
    ConsoleChannel& channel_;
    LoginHost* loginHost_ = nullptr;
    const ConnectionChoice* choice_ = nullptr;

    std::string label1_;
    std::string userName_ = kDefaultUserName;
    std::string userPass_;
    bool bOKEnabled_ = true;
    bool bCancelEnabled_ = true;
    bool userNameEnabled_ = true;
    bool userPassEnabled_ = true;
    Control activeControl_ = Control::None;

    std::string loginState_;
    std::string loginScript_;
    int loginCursor_ = 1;
    bool loginActive_ = false;
    bool serialPath_ = false;
    // The router hung up or the line died during this attempt: the next tick judges.
    bool connectionLost_ = false;
    // Length of the transcript when the password line went out, and the time of the first tick
    // that could judge (-1 before it).
    std::size_t answerFrom_ = 0;
    std::int64_t judgeTickAt_ = -1;
    // Between the page settings and the hand-over: their replies go to pageReply_.
    bool pageWait_ = false;
    bool pageSent_ = false;
    std::string pageReply_;
    std::int64_t pageSentAt_ = 0;
    ReplyRule pageRule_;
};
