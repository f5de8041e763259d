#include "uStatusDlg.h"

#include <string_view>

#include "uCompactionDlg.h"

namespace {

// What the debug log gets when a reply did not come in time, in the manner of the channel's
// socket error report.
std::string NoReplyReport(const std::string& awaited, int limitMs) {
    std::string cmd = awaited;
    while (!cmd.empty() && (cmd.back() == '\n' || cmd.back() == '\r')) cmd.pop_back();
    return "\r\n##===== No Reply =====\r\n## Command      = " + cmd + "\r\n## Waited       = " +
           std::to_string(limitMs / 1000) + " s\r\n##=====================\r\n";
}

}  // namespace

// A reply the sequence could not go on without did not come within kReplyLimitMs.
static const SequenceMessage kNoReply = {
    "応答エラー",
    "対象機器から必要な応答が得られませんでした。\r\n"
    "ケーブルや接続をお確かめの上、再度アプリケーションを実行して下さい。",
    MsgIcon::Error, MsgButtons::OK};

// The one dispatch on InstState: each state's opening command (Timer1), step (Timer2), reply
// watcher (Timer3) and its row of the flash judgement (FlashInfoJudge).
const TStatusDlg::StateEntry TStatusDlg::kStateTable[] = {
    // code             name               Timer1            Timer2                         Timer3                           FlashInfoJudge
    {stListFiles,     "stListFiles",     &TStatusDlg::ListFilesOpen, &TStatusDlg::ListFilesStep, nullptr, nullptr},
    {stSystemCheck,   "stSystemCheck",   &TStatusDlg::SystemCheckOpen, &TStatusDlg::SystemCheckStep, nullptr, nullptr},
    {stSecurityCheck, "stSecurityCheck", nullptr, &TStatusDlg::SecurityCheckStep, nullptr, nullptr},
    {stFileCheck,     "stFileCheck",     nullptr, &TStatusDlg::FileCheckStep, nullptr, nullptr},
    {stFlashCheck,    "stFlashCheck",    nullptr, &TStatusDlg::FlashCheckStep, nullptr, &TStatusDlg::FlashCheckJudge},
    {stDeleteFiles,   "stDeleteFiles",   nullptr, &TStatusDlg::DeleteFilesStep, &TStatusDlg::DeleteFilesWatch,
     &TStatusDlg::DeleteFilesJudge},
    {stTransfer,      "stTransfer",      nullptr, &TStatusDlg::TransferStep, &TStatusDlg::TransferWatch,
     &TStatusDlg::EndFlashWaitJudge},
    {stClearInstall,  "stClearInstall",  nullptr, &TStatusDlg::ClearInstallStep, &TStatusDlg::ClearInstallWatch, nullptr},
    {stSetPreference, "stSetPreference", nullptr, &TStatusDlg::SetPreferenceStep, &TStatusDlg::SetPreferenceWatch,
     &TStatusDlg::EndFlashWaitJudge},
    {stVerifyInstall, "stVerifyInstall", nullptr, &TStatusDlg::VerifyInstallStep, nullptr, nullptr},
    {stComplete,      "stComplete",      nullptr, &TStatusDlg::CompleteStep, nullptr, nullptr},
    {stCheckReport,   "stCheckReport",   nullptr, &TStatusDlg::CheckReportStep, nullptr, nullptr},
    {stRestartWait,   "stRestartWait",   nullptr, nullptr, nullptr, nullptr},
    {stRestartCheck,  "stRestartCheck",  nullptr, &TStatusDlg::RestartCheckStep, nullptr, nullptr},
    {stRestartEnd,    "stRestartEnd",    nullptr, &TStatusDlg::RestartEndStep, nullptr, nullptr},
};

const TStatusDlg::StateEntry* TStatusDlg::FindState(int code) {
    for (const StateEntry& e : kStateTable)
        if (e.code == code) return &e;
    return nullptr;
}

TStatusDlg::TStatusDlg(EventLoop& loop, Dialogs& dialogs, Screen& screen, DeviceChannel& channel,
                       const SequencePlan& plan, MainWindowLink& mainWindow)
    : Form(loop, "TStatusDlg"),
      Timer1(loop, 1000),
      Timer2(loop, kStepIpMs),
      Timer3(loop, 1000),
      Timer4(loop, 1),
      Timer5(loop, 1000),
      Timer6(loop, 1000),
      ReplyLimit(loop, kReplyLimitMs),
      ReplyBound(loop, kReplyBoundLimits * kReplyLimitMs),
      RestartLimit(loop, 600000),
      dialogs_(dialogs),
      screen_(screen),
      channel_(channel),
      plan_(plan),
      mainWindow_(mainWindow) {
    // FormCreate
    Ctx.InstState = 0;
    Ctx.PrepTimeout = 0;
    SetCaption(kCaption);
    Timer1.OnTimer = [this] { Timer1Timer(); };
    Timer2.OnTimer = [this] { Timer2Timer(); };
    Timer3.OnTimer = [this] { Timer3Timer(); };
    Timer4.OnTimer = [this] { Timer4Timer(); };
    Timer5.OnTimer = [this] { Timer5Timer(); };
    Timer6.OnTimer = [this] { Timer6Timer(); };
    ReplyLimit.OnTimer = [this] { ReplyLimitTimer(); };
    ReplyBound.OnTimer = [this] { ReplyBoundTimer(); };
    RestartLimit.OnTimer = [this] { RestartLimitTimer(); };
    channel_.SetHost(this);
}

TStatusDlg::~TStatusDlg() { channel_.SetHost(nullptr); }

void TStatusDlg::FormShow() {
    if (Windows.SelectDlg) Windows.SelectDlg->Hide();
    if (Windows.LoginDlg) Windows.LoginDlg->Hide();

    Ctx.InstState = stListFiles;
    Ctx.ListIndex = 0;
    Ctx.DeleteList.clear();
    Ctx.Verifying = false;
    Ctx.AdvanceFile = true;
    Ctx.FlashQueryPending = false;
    Ctx.CompactElapsed = 0;
    Ctx.Finishing = false;
    Ctx.ListingText.clear();
    Ctx.OldFiles.clear();
    Ctx.ReplaceFiles.clear();
    Ctx.FlashFree = -1;
    MoveMarker(0, 1);
    for (int n = 2; n <= 5; ++n) image_[n - 1] = false;
    ChooseTFTPServerAddress();

    // Release, patch and help file, then the other files one entry per comma-separated name.
    Ctx.TransferList.clear();
    for (const std::string& name : {plan_.ReleaseFile(), plan_.PatchFile(), plan_.HelpFile()})
        if (!name.empty()) Ctx.TransferList += name + "\r\n";
    const std::string others = plan_.OtherFiles();
    if (!others.empty()) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = others.find(',', from);
            const std::string name = others.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            if (!name.empty()) Ctx.TransferList += name + "\r\n";
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }
    SetCaption(kCaption);
    Changed();
}

void TStatusDlg::ShowStatusDlg() {
    if (Visible() && Windows.LoginDlg) Windows.LoginDlg->Hide();
    Show();
}

void TStatusDlg::StartTimer1() {
    if (AwaitingRouter()) BeginAfterRestart();
    Timer1.SetEnabled(true);
}

void TStatusDlg::FormCloseQuery(bool& canClose) {
    // Closing this window is closing the program: the main window asks (or, after a failure,
    // does not ask) and writes the logs.
    mainWindow_.CloseMainWindow();
    canClose = !mainWindow_.CloseRefused();
}

void TStatusDlg::bExitClick() {
    CloseDeviceChannel();
    Close();
}

void TStatusDlg::Timer1Timer() {
    Timer1.SetEnabled(false);
    resultText_.clear();
    if (const StateEntry* e = FindState(Ctx.InstState); e && e->Open) (this->*e->Open)();
    Timer2.SetEnabled(true);
}

void TStatusDlg::Timer2Timer() {
    Timer2.SetEnabled(false);
    if (const StateEntry* e = FindState(Ctx.InstState); e && e->Step) (this->*e->Step)();
}

void TStatusDlg::Timer3Timer() {
    if (resultText_.empty()) return;
    if (const StateEntry* e = FindState(Ctx.InstState); e && e->Watch) (this->*e->Watch)();
}

void TStatusDlg::ReplyLimitTimer() { NoReply(ReplyLimit.Interval()); }

// A router that prints without end answers nothing either.
void TStatusDlg::ReplyBoundTimer() { NoReply(ReplyBound.Interval()); }

void TStatusDlg::NoReply(int waitedMs) {
    StopAllTimers();
    // Told in the window (and so in the status log) and in the debug log alike.
    const std::string report = NoReplyReport(replyAwaited_, waitedMs);
    Ctx.Transcript += report;
    AppendStatusText(report);
    CloseCompactionDlg();
    CloseProgressDlg();
    FailWith(replyMessage_ ? *replyMessage_ : kNoReply);
}

void TStatusDlg::StartReplyLimit(const std::string& awaited, const SequenceMessage* message, int limitMs) {
    replyAwaited_ = awaited;
    replyMessage_ = message;
    ReplyLimit.SetEnabled(false);
    ReplyLimit.SetInterval(limitMs);
    ReplyLimit.SetEnabled(true);
    ReplyBound.SetEnabled(false);
    ReplyBound.SetInterval(kReplyBoundLimits * limitMs);
    ReplyBound.SetEnabled(true);
}

void TStatusDlg::StopReplyLimit() {
    ReplyLimit.SetEnabled(false);
    ReplyBound.SetEnabled(false);
}

// A limit counts from the router's last word, not from the command: a router that keeps
// printing is still answering.
void TStatusDlg::ReplyReceived(const std::string& text) {
    replies_.TextReceived(text, Loop().Now());
    if (!ReplyLimit.Enabled()) return;
    ReplyLimit.SetEnabled(false);
    ReplyLimit.SetEnabled(true);
}

void TStatusDlg::AppendStatusText(const std::string& text) {
    statusText_ += text;
    Changed();
}

void TStatusDlg::Halt() {
    halted_ = true;
    for (Timer* t : {&Timer1, &Timer2, &Timer3, &Timer4, &Timer5, &Timer6, &ReplyLimit, &ReplyBound, &RestartLimit})
        t->SetEnabled(false);
}

void TStatusDlg::EnableExit() {
    Halt();
    if (bExitEnabled_) return;
    bExitEnabled_ = true;
    Changed();
}

// An ending taken once the run has ended already (behind a box, say) changes nothing: the
// first one stands.
void TStatusDlg::EndWithFailure() {
    Halt();
    if (ended_) return;
    ended_ = true;
    screen_.SetCursor(Cursor::Default);
    EnableExit();
    mainWindow_.SetErrorExit();
    Close();
}

void TStatusDlg::EndOnRefusal() {
    Halt();
    if (ended_) return;
    ended_ = true;
    screen_.SetCursor(Cursor::Default);
    EnableExit();
    Close();
}

void TStatusDlg::EndWithSuccess() {
    Halt();
    if (ended_) return;
    ended_ = true;
    screen_.SetCursor(Cursor::Default);
    EnableExit();
}

void TStatusDlg::EndOnChannelError() {
    // A router still away after its restart refuses the connection: the wait goes on.
    if (AwaitingRouter()) return;
    Halt();
    ended_ = true;
    // The run is over: no file is served any more and no wait window stays up.
    CloseProgressDlg();
    if (Windows.CompactionDlg && Windows.CompactionDlg->Visible()) CloseCompactionDlg();
    EnableExit();
    screen_.SetCursor(Cursor::Default);
    mainWindow_.SetErrorExit();
    Close();
}

void TStatusDlg::MoveMarker(int hide, int show) {
    if (hide >= 1 && hide <= 5) image_[hide - 1] = false;
    if (show >= 1 && show <= 5) image_[show - 1] = true;
    Changed();
}

void TStatusDlg::ShowMarker(int n) {
    if (n < 1 || n > 5) return;
    for (bool& shown : image_) shown = false;
    image_[n - 1] = true;
    Changed();
}

int TStatusDlg::StepInterval() const {
    const bool ip = !Windows.Connection || Windows.Connection->ControlPath() == 0;
    return ip ? kStepIpMs : kStepSerialMs;
}

MsgResult TStatusDlg::ShowMessage(const SequenceMessage& m) {
    // The check asks nobody: it tells which questions an install would ask, and goes on as
    // after a Yes.
    if (checkOnly_ && m.Buttons == MsgButtons::YesNo) {
        check_.questions.push_back({m.Title, m.Text});
        return MsgResult::Yes;
    }
    const MsgResult answer = dialogs_.MessageBox(m.Title, m.Text, m.Icon, m.Buttons,
                                                 m.Buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::OK);
    if (halted_ && m.Buttons == MsgButtons::YesNo) return MsgResult::No;
    return answer;
}

void TStatusDlg::SendWatched(const std::string& command) {
    replies_.CommandSent(command);
    SendToDevice(command);
}

void TStatusDlg::FailWith(const SequenceMessage& m) {
    if (ended_) return;
    // What would stop an install ends the check with its report.
    if (checkOnly_) {
        check_.stops.push_back({m.Title, m.Text});
        FinishCheck();
        return;
    }
    Halt();
    screen_.SetCursor(Cursor::Default);
    ShowMessage(m);
    EndWithFailure();
}

void TStatusDlg::ShowCompactionDlg() {
    if (Windows.CompactionDlg) Windows.CompactionDlg->Show();
}

void TStatusDlg::CloseCompactionDlg() {
    // Closing runs the window's close handler even when it is not showing.
    if (Windows.CompactionDlg)
        Windows.CompactionDlg->Close();
    else
        CompactionWaitClosed();
}
