// After the restart, under the step "5.ｼｽﾃﾑの再起動" (morvane-cli's check; the window programs
// end once the restart command has gone out): the router is awaited until it takes a login
// again (stRestartWait, bounded by RestartCheckSettings::waitSeconds; whoever drives the login
// window tries it meanwhile), the listings and the system reply are read again as at the
// start, the running release and patch are compared with the package's (stRestartCheck), the
// old files transfer-first left for this moment are deleted with one compaction
// (kAfterRestart: the flash check, then the removal stage), and the run ends without a restart
// question (stRestartEnd).

#include <cstdlib>

#include "platform/text/Text.h"
#include "uStatusDlg.h"

using text::LowerCase;

namespace {

const char* const kCrLf = "\r\n";

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Patch levels are numbers ("01" is 1); anything else is compared as it is written.
bool SamePatch(const std::string& a, const std::string& b) {
    const std::string x = text::Trim(a), y = text::Trim(b);
    char* endX = nullptr;
    char* endY = nullptr;
    const long nx = std::strtol(x.c_str(), &endX, 10);
    const long ny = std::strtol(y.c_str(), &endY, 10);
    if (!x.empty() && !y.empty() && *endX == '\0' && *endY == '\0') return nx == ny;
    return x == y;
}

std::string Shown(const std::string& value) { return value.empty() ? std::string("unknown") : value; }

}  // namespace

// The router did not take a login again within the wait.
static const SequenceMessage kRouterNotBack = {
    "応答エラー",
    "再起動後の対象機器に接続できませんでした。\r\n"
    "対象機器の状態を確認したのち、再度アプリケーションを実行して下さい。",
    MsgIcon::Error, MsgButtons::OK};
// It answers, but refuses the account it took before the restart.
static const SequenceMessage kLoginRefusedAfterRestart = {
    "ログインエラー",
    "再起動後の対象機器にログインできませんでした。\r\n"
    "ユーザ名、パスワードを確認して下さい。",
    MsgIcon::Error, MsgButtons::OK};
// It runs another release or patch level than the package's.
static const SequenceMessage kOtherReleaseRuns = {
    "バージョンチェック",
    "再起動後の対象機器で、インストールしたファームウエアが\r\n"
    "動作していません。対象機器の状態を確認して下さい。",
    MsgIcon::Error, MsgButtons::OK};

// ---- stRestartWait

void TStatusDlg::EnterRestartWait() {
    Ctx.InstState = stRestartWait;
    // From here a connection the router drops is a try's to judge, and in the pass after the
    // login the run's, as at the start.
    Ctx.Finishing = false;
    afterRestart_.awaited = true;
    afterRestart_.waitLimit = restartCheck_.waitSeconds;
    afterRestart_.modelBefore = Ctx.RouterModel;
    afterRestart_.versionBefore = Ctx.RouterVersion;
    afterRestart_.patchBefore = Ctx.RouterPatch;
    afterRestart_.securityBefore = Ctx.RouterSecurity;
    // Counted from the restart command.
    const std::int64_t left = std::int64_t(restartCheck_.waitSeconds) * 1000 - RestartWaitedMs();
    RestartLimit.SetEnabled(false);
    RestartLimit.SetInterval(static_cast<int>(left > 1 ? left : 1));
    RestartLimit.SetEnabled(true);
    AppendStatusText(kCrLf + std::string("## Waiting for the router to come back after the restart (at most ") +
                     std::to_string(restartCheck_.waitSeconds) + " s)" + kCrLf);
}

void TStatusDlg::RestartLimitTimer() {
    if (!AwaitingRouter()) return;
    afterRestart_.waitedSeconds = static_cast<int>(RestartWaitedMs() / 1000);
    FailAfterRestart(kRouterNotBack, "the router did not come back within " +
                                         std::to_string(restartCheck_.waitSeconds) + " s");
}

void TStatusDlg::RestartLoginRefused() {
    if (!AwaitingRouter()) return;
    afterRestart_.loginRefused = true;
    afterRestart_.waitedSeconds = static_cast<int>(RestartWaitedMs() / 1000);
    FailAfterRestart(kLoginRefusedAfterRestart, "the router refused the login");
}

void TStatusDlg::FailAfterRestart(const SequenceMessage& m, const std::string& why) {
    // Halted first: the box that follows is the run's, not one of the wait's tries.
    Halt();
    if (!why.empty()) AppendStatusText(kCrLf + std::string("## After the restart: ") + why + kCrLf);
    if (!afterRestart_.deferred.empty())
        AppendStatusText("## The old files stay on the flash: " + Joined(afterRestart_.deferred) + kCrLf);
    // A login still trying gives up with the wait.
    if (Windows.LoginDlg && Windows.LoginDlg->Visible()) Windows.LoginDlg->Close();
    CloseDeviceChannel();
    FailWith(m);
}

// The login was taken again: the listings and the system reply are read as at the start, by
// the same stages, on a new session.
void TStatusDlg::BeginAfterRestart() {
    RestartLimit.SetEnabled(false);
    afterRestart_.back = true;
    afterRestart_.waitedSeconds = static_cast<int>(RestartWaitedMs() / 1000);
    AppendStatusText("## The router took the login again " + std::to_string(afterRestart_.waitedSeconds) +
                     " s after the restart" + kCrLf);
    afterRestartPass_ = true;
    Ctx.InstState = stListFiles;
    Ctx.ListIndex = 0;
    Ctx.DeleteList.clear();
    Ctx.ListingText.clear();
    Ctx.TransferList.clear();
    Ctx.OldFiles.clear();
    Ctx.ReplaceFiles.clear();
    Ctx.SysInfoPass = 0;
    Ctx.Finishing = false;
    Ctx.Transferring = false;
    Ctx.Verifying = false;
    Ctx.FlashQueryPending = false;
    Ctx.QueryPending = false;
    Ctx.AwaitPrompt = false;
    Ctx.CompactSeen = false;
    Ctx.FlashChecked = false;
    Ctx.EstimateTaken = false;
    Ctx.CompactElapsed = 0;
    Ctx.ReplySnapshot.clear();
    resultText_.clear();
    shLoad_.clear();
}

// ---- stRestartCheck

void TStatusDlg::RestartCheckStep() {
    RestartCheckResult& r = afterRestart_;
    r.checked = true;
    r.release = Ctx.RouterVersion;
    r.patch = Ctx.RouterPatch;
    r.expectedRelease = plan_.Version();
    r.expectedPatch = plan_.PatchLevel();
    r.matched = !r.release.empty() && r.release == r.expectedRelease && SamePatch(r.patch, r.expectedPatch);
    AppendStatusText(kCrLf + std::string("## After the restart: release ") + Shown(r.release) + ", patch " +
                     Shown(r.patch) + " runs (the package's: " + r.expectedRelease + ", patch " + r.expectedPatch +
                     ")" + kCrLf);
    if (!r.matched) {
        FailAfterRestart(kOtherReleaseRuns, "the package's release does not run");
        return;
    }
    // The old files left for this moment go after the flash check, as at the start.
    Ctx.InstState = r.deferred.empty() ? stRestartEnd : stFileCheck;
    Timer2.SetEnabled(true);
}

// The flash is idle: the old files the listings still show go, none of the package's own.
void TStatusDlg::BeginDeferredRemoval() {
    order_ = &kAfterRestart;
    std::vector<std::string> listed, package;
    for (const std::string& entry : ListEntries(Ctx.DeleteList)) listed.push_back(LowerCase(entry));
    for (const std::string& name : {plan_.ReleaseFile(), plan_.PatchFile(), plan_.HelpFile()})
        if (!name.empty()) package.push_back(LowerCase(name));
    const std::string others = plan_.OtherFiles();
    for (std::size_t from = 0; from <= others.size();) {
        std::size_t comma = others.find(',', from);
        if (comma == std::string::npos) comma = others.size();
        if (comma > from) package.push_back(LowerCase(others.substr(from, comma - from)));
        from = comma + 1;
    }
    auto has = [](const std::vector<std::string>& v, const std::string& s) {
        for (const std::string& e : v)
            if (e == s) return true;
        return false;
    };
    Ctx.OldFiles.clear();
    for (const std::string& name : afterRestart_.deferred)
        if (has(listed, name) && !has(package, name)) Ctx.OldFiles += name + kCrLf;
    Ctx.DeleteList.clear();
    EnterStage(NextStage(stFlashCheck));
}

// ---- stRestartEnd

void TStatusDlg::RestartEndStep() {
    if (!Ctx.Finishing) {
        // The connection is the program's to close now.
        Ctx.Finishing = true;
        afterRestart_.deferredDeleted = !afterRestart_.deferred.empty();
        if (afterRestart_.deferredDeleted)
            AppendStatusText(kCrLf + std::string("## The old files were deleted after the check: ") +
                             Joined(afterRestart_.deferred) + kCrLf);
    }
    if (TelnetConnected() || SerialOpen()) {
        CloseDeviceChannel();
        Timer2.SetEnabled(true);
        return;
    }
    afterRestart_.completed = true;
    screen_.SetCursor(Cursor::Default);
    ShowMessage(kMessageC);
    EndWithSuccess();
}
