#pragma once
// TStatusDlg: the install status window and the owner of the install sequence. Once the login
// has shown it and started Timer1, it drives the router through the whole install over the
// console channel: a state machine (InstState) stepped by six timers, whose stages each live
// in a file of their own:
//   ListingStage.cpp   stListFiles, stSystemCheck, stSecurityCheck
//   FlashStage.cpp     stFileCheck, stFlashCheck, FlashInfoJudge, Timer4Timer
//   RemovalStage.cpp   stDeleteFiles
//   TransferStage.cpp  stTransfer, Timer5Timer, Timer6Timer
//   ActivationStage.cpp stClearInstall, stSetPreference, stVerifyInstall, stComplete
//   OrderStage.cpp     the install order after the flash check; stCheckReport
//   RestartCheckStage.cpp stRestartWait, stRestartCheck, stRestartEnd (morvane-cli only)
// This file's .cpp holds the frame: the window, the timers, the one dispatch on InstState
// (StateTable), the endings and the interfaces the lower layers reach it through.

#include <cstdint>
#include <string>

#include "DeviceChannel.h"
#include "InstallContext.h"
#include "InstallOrder.h"
#include "InstallStates.h"
#include "LoginAccount.h"
#include "MainWindowLink.h"
#include "RestartCheck.h"
#include "RunRecord.h"
#include "SequencePlan.h"
#include "console/ChannelHost.h"
#include "console/ConnectionChoice.h"
#include "console/LoginHost.h"
#include "console/ReplyRule.h"
#include "platform/loop/Timer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Screen.h"
#include "transport/TransferWindowHost.h"

class TCompactionDlg;
class TProgressDlg;

// A message box of the sequence: title, text, icon and buttons, kept as a constant with the
// stage that shows it.
struct SequenceMessage {
    const char* Title;
    const char* Text;
    MsgIcon Icon;
    MsgButtons Buttons;
};

class TStatusDlg : public Form,
                   public ChannelHost,
                   public LoginHost,
                   public RunRecord,
                   public TransferWindowHost {
public:
    static constexpr const char* kCaption = "インストール状況";
    static constexpr const char* kLabel7 = "現在実行中のｺﾏﾝﾄﾞ";
    static constexpr const char* kLabel1 = "1.ﾛｸﾞｲﾝ";
    static constexpr const char* kLabel2 = "2.古いﾌｧｰﾑｳｴｱﾌｧｲﾙの削除";
    static constexpr const char* kLabel4 = "3.ﾌｧｰﾑｳｴｱﾌｧｲﾙの転送";
    static constexpr const char* kLabel5 = "4.ﾌｧｰﾑｳｴｱの有効化";
    static constexpr const char* kLabel6 = "5.ｼｽﾃﾑの再起動";
    static constexpr const char* kbExit = "終了";

    // The install's last word on success (the activation stage's, also after the restart's check).
    static const SequenceMessage kMessageC;

    // Step periods of the two control paths (Timer2; Timer3 for deletions; Timer6).
    static constexpr int kStepIpMs = 1000;
    static constexpr int kStepSerialMs = 1500;
    // Longest wait for a reply the sequence cannot go on without (see StartReplyLimit).
    static constexpr int kReplyLimitMs = 120000;
    // No reply, however much the router prints, is waited for longer than this many reply limits.
    static constexpr int kReplyBoundLimits = 5;

    // The windows and values the status window reaches, filled in by the composition root as
    // the windows are created (those created after this one are null until then).
    struct Links {
        Form* SelectDlg = nullptr;          // hidden when this window is shown
        Form* LoginDlg = nullptr;           // hidden when this window is shown
        const ConnectionChoice* Connection = nullptr;  // the control path (step periods)
        const LoginAccount* Login = nullptr;  // user name and password typed at the login
        TProgressDlg* ProgressDlg = nullptr;  // the file transfer window
        TCompactionDlg* CompactionDlg = nullptr;  // the compaction wait window
    };

    TStatusDlg(EventLoop& loop, Dialogs& dialogs, Screen& screen, DeviceChannel& channel, const SequencePlan& plan,
               MainWindowLink& mainWindow);
    ~TStatusDlg() override;

    Links Windows;

    // ---- the install context and the controls
    InstallContext Ctx;

    Timer Timer1;  // one shot: the opening command of stListFiles / stSystemCheck
    Timer Timer2;  // one shot: the step engine; every branch that wants another step starts it
    Timer Timer3;  // periodic: reply watcher of removal, transfer and activation
    Timer Timer4;  // periodic: flash status poller with its time budget
    Timer Timer5;  // one shot: load status or listing query after a transfer
    Timer Timer6;  // periodic: watcher of those replies
    // Not one of the six: bound a wait for a reply the stages cannot go on without, from the
    // router's last word (ReplyLimit) and from the command (ReplyBound).
    Timer ReplyLimit;
    Timer ReplyBound;
    // Nor is this: bounds the wait for the router after the restart (RestartCheckSettings).
    Timer RestartLimit;

    // The step markers Image1 ... Image5 (n = 1..5); exactly one is visible.
    bool ImageVisible(int n) const { return n >= 1 && n <= 5 && image_[n - 1]; }
    bool bExitEnabled() const { return bExitEnabled_; }
    const std::string& StatusTextView() const { return statusText_; }

    // The order the stages after the flash check take (InstallOrder.h); set before the window
    // is shown. Without it the program's own order runs and nothing is said about it. With
    // checkOnly the run reads what it needs, reports (Check) and changes nothing.
    void SetOrderChoice(OrderChoice choice, bool checkOnly = false) {
        orderChoice_ = choice;
        checkOnly_ = checkOnly;
    }
    bool CheckOnly() const { return checkOnly_; }
    // The plan the flash check chose (its order, the room, the files).
    const OrderPlan& Order() const { return orderPlan_; }
    const InstallCheck& Check() const { return check_; }

    // The check after the restart (RestartCheck.h); set before the window is shown. Without
    // it the run ends once the restart command has gone out, as in the window programs. With
    // it, a Yes to the restart question leads to stRestartWait: whoever drives the login
    // window logs in again as at the start (the login then shows this window and starts
    // Timer1 as it did then), and the sequence reads what runs after the restart.
    void SetRestartCheck(const RestartCheckSettings& settings) { restartCheck_ = settings; }
    const RestartCheckResult& AfterRestart() const { return afterRestart_; }
    // Waiting for the router to come back: a login that fails meanwhile, and a connection the
    // router refuses or drops, are tries of the wait, not failures of the run.
    bool AwaitingRouter() const { return Ctx.InstState == stRestartWait && !halted_; }
    // Milliseconds since the restart command went out, while awaited.
    std::int64_t RestartWaitedMs() const { return Loop().Now() - restartSentAt_; }
    int RestartWaitSeconds() const { return restartCheck_.waitSeconds; }
    // The router answers again but refuses the login (its account, a lock): the wait ends
    // with a failure, since further tries could only lock the account.
    void RestartLoginRefused();

    // The file being transferred, read by the transfer window.
    void SetCurrentFile(const std::string& name) { currentFile_ = name; }

    // The compaction wait window closed (or was closed while hidden): the next wait polls at
    // once and takes a new estimate.
    void CompactionWaitClosed();

    // ---- handlers
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void bExitClick();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer();
    void Timer5Timer();
    void Timer6Timer();
    void ReplyLimitTimer();
    void ReplyBoundTimer();
    void RestartLimitTimer();

    // ---- ChannelHost: what the console channel reads and calls
    int InstState() const override { return Ctx.InstState; }
    bool FlashQueryPending() const override { return Ctx.FlashQueryPending; }
    void SetFlashQueryPending(bool pending) override { Ctx.FlashQueryPending = pending; }
    bool Transferring() const override { return Ctx.Transferring; }
    bool Verifying() const override { return Ctx.Verifying; }
    bool AwaitPrompt() const override { return Ctx.AwaitPrompt; }
    void SetAwaitPrompt(bool await) override { Ctx.AwaitPrompt = await; }
    std::string& ResultText() override { return resultText_; }
    std::string& ShLoad() override { return shLoad_; }
    std::string& ReplySnapshot() override { return Ctx.ReplySnapshot; }
    std::string& Transcript() override { return Ctx.Transcript; }
    void AppendStatusText(const std::string& text) override;
    void FlashInfoJudge() override;
    // The prompt after "sh inst" / "sh ffile check": a sequence that has ended takes no step.
    void StartTimer2() override {
        if (!halted_) Timer2.SetEnabled(true);
    }
    void ReplyReceived(const std::string& text) override;
    // While the router is awaited after the restart, a connection it refuses is one try of the
    // wait: the wait goes on.
    void StopAllTimers() override {
        if (!AwaitingRouter()) Halt();
    }
    void EndOnChannelError() override;
    // The restart command (or the bare line instead of it) has gone out, or the run has
    // ended: bExit is enabled at every ending and only there. (While the router is awaited
    // after the restart, and in the pass that follows, a drop is the login's or the run's again.)
    bool DisconnectExpected() const override { return Ctx.Finishing || bExitEnabled_; }

    // ---- LoginHost
    // After the restart the window is showing already: the login window goes as it does at
    // the first showing.
    void ShowStatusDlg() override;
    // After the restart the login starts the pass that reads what runs (BeginAfterRestart).
    void StartTimer1() override;

    // ---- RunRecord
    std::string StatusText() const override { return statusText_; }
    std::string Transcript() const override { return Ctx.Transcript; }
    ServerAddress TFTPServerAddress() const override { return tftpServer_; }

    // ---- TransferWindowHost
    std::string PackageFolder() const override { return plan_.PackageFolder(); }
    std::string CurrentFile() const override { return currentFile_; }
    std::string RouterAddress() const override {
        return Windows.Connection ? Windows.Connection->RouterAddress() : std::string();
    }
    void StopTimer3() override { Timer3.SetEnabled(false); }
    // The transfer window's time-out and error: the sequence does not go on.
    void StopSequence() override { Halt(); }
    // Every ending enables the exit button, and with it every timer and limit stops for good.
    void EnableExit() override;
    void CloseStatusDlg() override { Close(); }

    bool TelnetConnected() const { return channel_.TelnetConnected(); }
    bool SerialOpen() const { return channel_.SerialOpen(); }

    // ---- the endings
    // Stops Timer1 ... Timer6 and the reply limit for good: from here on nothing of the
    // sequence runs, whatever the router still sends. Every ending passes through it (through
    // EnableExit at the latest), and so do the transfer window's and the channel's.
    void Halt();
    bool Halted() const { return halted_; }
    bool SequenceEnded() const override { return halted_; }
    // After a failure: default cursor, exit enabled, ErrorExit set, the window closed (the
    // program then ends and writes both logs). The stage has stopped its timer and reported.
    void EndWithFailure();
    // The operator answered No to a question whether to go on: as above without ErrorExit,
    // so closing asks the exit question.
    void EndOnRefusal();
    // The install is done: default cursor, exit enabled; the window stays open.
    void EndWithSuccess();

    // The moments a marker moves (hide one step, show another).
    void MoveMarker(int hide, int show);
    // Shows marker n (1..5) alone.
    void ShowMarker(int n);

    // Step period of the chosen control path: 1000 ms over IP, 1500 ms over the serial port.
    int StepInterval() const;

private:
    // One row per state: what each timer and the flash judgement do in it. Null: nothing.
    struct StateEntry {
        int code;
        const char* name;
        void (TStatusDlg::*Open)();   // Timer1: the state's opening command
        void (TStatusDlg::*Step)();   // Timer2: the step engine
        void (TStatusDlg::*Watch)();  // Timer3: the reply watcher (ResultText not empty)
        void (TStatusDlg::*Judge)(bool idle);  // FlashInfoJudge: the reply says idle or busy
    };
    static const StateEntry kStateTable[];
    static const StateEntry* FindState(int code);

    // ---- shared by the stages
    void SendToDevice(const std::string& text) { channel_.SendToDevice(text); }
    void CloseDeviceChannel() { channel_.CloseDeviceChannel(); }
    // A question answered after the sequence ended behind it (a lost connection, the transfer
    // window's error) counts as No, so that the stage asking goes no further.
    MsgResult ShowMessage(const SequenceMessage& m);
    // Sends a command whose reply a watcher (Timer3) judges once ReplyWhole.
    void SendWatched(const std::string& command);
    // The one test of every Timer3 watcher: the reply to the command SendWatched sent is whole
    // (ReplyRule, the watched command's row).
    bool ReplyWhole(const std::string& reply) const { return replies_.Whole(reply, Loop().Now()); }
    // Halt, default cursor, the box, then EndWithFailure; nothing once an ending was taken.
    void FailWith(const SequenceMessage& m);
    // Bounds a wait for a reply that the sequence cannot go on without (a silent or dropped
    // router, a reply of a form this program does not know): after kReplyLimitMs the run ends
    // with a message and the debug log. Starting it again starts the wait anew. Whatever the
    // router prints, the wait ends kReplyBoundLimits limits after the start.
    // A stage may name its own message and limit for a wait whose reply it judges.
    void StartReplyLimit(const std::string& awaited, const SequenceMessage* message = nullptr,
                         int limitMs = kReplyLimitMs);
    void StopReplyLimit();
    void NoReply(int waitedMs);

    // ---- listing and system check (ListingStage.cpp)
    void ListFilesOpen();
    void ListFilesStep();
    void SystemCheckOpen();
    void SystemCheckStep();
    void SystemCheckFirstPass();
    void SystemCheckSecondPass();
    void SecurityCheckStep();

    // ---- flash status and compaction (FlashStage.cpp)
    void FileCheckStep();
    void CheckFileSystem();
    void FlashCheckStep();
    void SendFlashQuery();
    void TakeCompactEstimate(const std::string& text);
    void FlashCheckJudge(bool idle);
    void DeleteFilesJudge(bool idle);
    void EndFlashWaitJudge(bool idle);
    void ShowCompactionDlg();
    void CloseCompactionDlg();

    // ---- the install order (OrderStage.cpp)
    void BeginOrder();
    // Hands over to a stage of the order: the removal takes the order's old files, the marker
    // moves to the stage's step.
    void EnterStage(int stage);
    int NextStage(int from) const;
    void CheckReportStep();
    // The check ends here, wherever it stopped: the report is made and the run ends.
    void FinishCheck();
    // Transfer-first with the restart's check to follow: the old files are left for then.
    void DeferDeletions();

    // ---- removal (RemovalStage.cpp)
    void DeleteFilesStep();
    void DeleteFilesWatch();
    bool DeleteNextFile();
    bool KindNotInPackage(const std::string& name) const;
    // Whether a reply acknowledges a change; the activation stage uses it too.
    bool AckRule(const std::string& reply) const;
    // The router asks for the login password again (a security command).
    void SendLoginPassword();

    // ---- transfer and verification (TransferStage.cpp)
    void TransferStep();
    void TransferWatch();
    bool TransferNextFile();
    void AllFilesTransferred();
    std::string ExpectedSize(const std::string& file) const;
    // The address the load commands name as the server, chosen when the window shows.
    void ChooseTFTPServerAddress();
    void CloseProgressDlg();
    // Question R; Yes sends the file again through the removal stage.
    void AskTransferAgain(bool afterListing);
    // The load reply wait is bounded by silence: bytes handed out by the TFTP server start it
    // anew, as text from the router does (ReplyReceived).
    void WatchLoadActivity();

    // ---- activation and restart (ActivationStage.cpp)
    void ClearInstallStep();
    void ClearInstallWatch();
    void SetPreferenceStep();
    void SetPreferenceWatch();
    void SendPreference();
    void VerifyInstallStep();
    void CheckInstall();
    bool PreferredHasFiles() const;
    void CompleteStep();
    std::string CompletionQuestion() const;

    // ---- after the restart (RestartCheckStage.cpp)
    void EnterRestartWait();
    void BeginAfterRestart();
    void RestartCheckStep();
    // The flash is idle: the old files left for after the check go now (kAfterRestart).
    void BeginDeferredRemoval();
    void RestartEndStep();
    // The wait or the check failed: what stays on the flash is told, then the box.
    void FailAfterRestart(const SequenceMessage& m, const std::string& why);

    Dialogs& dialogs_;
    Screen& screen_;
    DeviceChannel& channel_;
    const SequencePlan& plan_;
    MainWindowLink& mainWindow_;

    std::string statusText_;
    std::string resultText_;
    std::string shLoad_;
    std::string currentFile_;
    bool image_[5] = {true, false, false, false, false};
    bool bExitEnabled_ = false;
    bool halted_ = false;  // nothing of the sequence runs any more
    bool ended_ = false;   // one of the endings has been taken
    std::string replyAwaited_;
    ReplyRule replies_;  // whether the reply Timer3 watches is whole
    const SequenceMessage* replyMessage_ = nullptr;
    OrderChoice orderChoice_ = OrderChoice::Parts;
    bool checkOnly_ = false;
    const InstallOrder* order_ = &kDeleteFirst;
    OrderPlan orderPlan_;
    InstallCheck check_;
    RestartCheckSettings restartCheck_;
    RestartCheckResult afterRestart_;
    bool restartChosen_ = false;   // the restart question was answered Yes
    bool afterRestartPass_ = false;  // the pass after the restart runs
    std::int64_t restartSentAt_ = 0;
    // The bytes handed out when the load reply wait last looked.
    std::int64_t loadBytesSeen_ = 0;
    ServerAddress tftpServer_;
};
