// Activation and restart, under the steps "4.ﾌｧｰﾑｳｴｱの有効化" and "5.ｼｽﾃﾑの再起動": the old
// install preference is deleted (stClearInstall, only when the transfer stage chose it), the
// new files become the preferred install (stSetPreference, with the command the transfer stage
// built), "sh inst" must show them (stVerifyInstall), and the operator is asked whether to
// restart the router now (stComplete). The flash judgement row of stSetPreference
// (EndFlashWaitJudge) is in FlashStage.cpp.

#include "platform/text/Text.h"
#include "uStatusDlg.h"

using text::Copy;
using text::Length;
using text::Pos;

namespace {

const char* const kCrLf = "\r\n";
const char* const kDelInstPref = "del inst=pref\r\n";
const char* const kShInst = "sh inst\r\n";
const char* const kActFlashComp = "act flash comp\r\n";
const char* const kRestartReb = "restart reb\r\n";
const char* const kNoRestart = "\r\n";

// Replies.
const char* const kOperationSuccessful = "Operation successful.";
const char* const kError = "Error";
const char* const kAlreadyDeleted = "Install information already deleted, no action required.";
const char* const kInsufficientMemory = "Insufficient memory";
const char* const kSpaceForFile = "space for file.";
const char* const kInsufficientDevice = "insufficient device";
const char* const kWriteError = "write error";
const char* const kPasswordPrompt = "Password:";
// Sections of the "sh inst" reply.
const char* const kCurrentInstall = "Current install";
const char* const kPreferred = "Preferred";

bool Has(const std::string& reply, const char* marker) { return Pos(marker, reply) > 0; }

bool WriteFailed(const std::string& reply) {
    return (Has(reply, kInsufficientDevice) || Has(reply, kWriteError)) && Has(reply, kError);
}

bool NoSpace(const std::string& reply) {
    return (Has(reply, kInsufficientMemory) || Has(reply, kSpaceForFile)) && Has(reply, kError);
}

}  // namespace

static const SequenceMessage kQuestionDI = {
    "削除エラー",
    "インストール情報を削除できませんでした。\r\n"
    "再度、コマンドを実行しますか？",
    MsgIcon::Error, MsgButtons::YesNo};
// Message Q, after DI (information) and after W (error).
constexpr const char* kMessageQText =
    "インストーラを終了します。\r\n"
    "Flash の状態を確認の上、再度実行してください。";
static const SequenceMessage kMessageQAfterDI = {"情報", kMessageQText, MsgIcon::Information, MsgButtons::OK};
static const SequenceMessage kMessageQAfterW = {"書き込みエラー", kMessageQText, MsgIcon::Error, MsgButtons::OK};
static const SequenceMessage kQuestionW = {
    "書き込みエラー",
    "Flash への書き込みに失敗しました。\r\n"
    "再度実行しますか？",
    MsgIcon::Error, MsgButtons::YesNo};
static const SequenceMessage kMessageWE = {
    "書き込みエラー",
    "Flash への書き込みに失敗しました。\r\n"
    "再度実行して下さい。",
    MsgIcon::Error, MsgButtons::OK};
static const SequenceMessage kMessageN = {
    "転送エラー",
    "Flashに空き容量がありません。\r\n"
    "ファイルを削除してFlashに容量を確保して下さい。",
    MsgIcon::Error, MsgButtons::OK};
static const SequenceMessage kQuestionV = {
    "インストールチェックエラー",
    "インストール情報が見つかりません。\r\n"
    "再度実行しますか？",
    MsgIcon::Error, MsgButtons::YesNo};
static const SequenceMessage kMessageQ2 = {
    "情報",
    "インストーラを終了します。\r\n"
    "対象機器の状態を確認したのち、再度アプリケーションを実行して下さい",
    MsgIcon::Information, MsgButtons::OK};
const SequenceMessage TStatusDlg::kMessageC = {"情報", "バージョンアップが完了しました。", MsgIcon::Information,
                                              MsgButtons::OK};
// The restart question: the header, an empty line, the package's files one per line (the
// other files on one line as written), then the question.
const char* const kCompletionTitle = "インストール完了";
const char* const kCompletionHeader = "下記ファイルの転送が完了しました。\r\n\r\n";
const char* const kCompletionQuestion =
    "\r\n"
    "最後に再起動しますか？"
    "\r\n"
    "インストールしたファームウエアは再起動後に"
    "\r\n"
    "有効となります。\"いいえ\"を選択した場合には、"
    "\r\n"
    "手動で\"restart reboot\"コマンドを実行して下さい。";

// The bounded waits: replies the sequence cannot go on without.
static const SequenceMessage kClearUnconfirmed = {
    "応答エラー",
    "インストール情報の削除結果を対象機器から確認できませんでした。\r\n"
    "対象機器の状態を確認したのち、再度アプリケーションを実行して下さい。",
    MsgIcon::Error, MsgButtons::OK};
static const SequenceMessage kPreferenceUnconfirmed = {
    "応答エラー",
    "インストール情報の設定結果を対象機器から確認できませんでした。\r\n"
    "対象機器の状態を確認したのち、再度アプリケーションを実行して下さい。",
    MsgIcon::Error, MsgButtons::OK};
static const SequenceMessage kInstallInfoUnanswered = {
    "応答エラー",
    "インストール情報を対象機器から確認できませんでした。\r\n"
    "対象機器の状態を確認したのち、再度アプリケーションを実行して下さい。",
    MsgIcon::Error, MsgButtons::OK};

// ---- stClearInstall

void TStatusDlg::ClearInstallStep() {
    resultText_.clear();
    SendWatched(kDelInstPref);
    Timer3.SetEnabled(true);
    StartReplyLimit(kDelInstPref, &kClearUnconfirmed);
}

void TStatusDlg::ClearInstallWatch() {
    const std::string& reply = resultText_;
    // "Operation successful." may come before the error that spoils it: judged once whole.
    if (!ReplyWhole(reply)) return;
    if (Has(reply, kOperationSuccessful) && Has(reply, kError)) {
        Timer3.SetEnabled(false);
        StopReplyLimit();
        if (ShowMessage(kQuestionDI) == MsgResult::Yes) {
            Timer2.SetEnabled(true);  // the same command again
            return;
        }
        FailWith(kMessageQAfterDI);
        return;
    }
    if (Has(reply, kOperationSuccessful) || Has(reply, kAlreadyDeleted)) {
        Timer3.SetEnabled(false);
        StopReplyLimit();
        Ctx.InstState = stSetPreference;
        resultText_.clear();
        Timer2.SetEnabled(true);
    }
    // Otherwise keep watching, within the reply limit.
}

// ---- stSetPreference

void TStatusDlg::SetPreferenceStep() {
    resultText_.clear();
    SendPreference();
}

// PrefCommand stays as built, so that a return to this state sends it again.
void TStatusDlg::SendPreference() {
    const int lineEnd = Pos(kCrLf, Ctx.PrefCommand);
    if (lineEnd == 0 || Length(Ctx.PrefCommand) <= 2) {
        Ctx.InstState = stVerifyInstall;
        Timer2.SetEnabled(true);
        return;
    }
    const std::string command = Copy(Ctx.PrefCommand, 1, lineEnd + 1);
    SendWatched(command);
    resultText_.clear();
    Timer3.SetEnabled(true);
    StartReplyLimit(command, &kPreferenceUnconfirmed);
}

void TStatusDlg::SetPreferenceWatch() {
    const std::string& reply = resultText_;
    // Judged whole: an error cut before its prompt would be taken as not acknowledged (and on
    // the routers whose prompt acknowledges, a reply without its error as done).
    if (!ReplyWhole(reply)) return;
    const bool acknowledged = AckRule(reply);
    if (WriteFailed(reply)) {
        Timer3.SetEnabled(false);
        StopReplyLimit();
        if (!acknowledged) {
            FailWith(kMessageWE);
            return;
        }
        if (ShowMessage(kQuestionW) != MsgResult::Yes) {
            FailWith(kMessageQAfterW);
            return;
        }
        // After the compaction's flash wait Timer2 sends the command again.
        resultText_.clear();
        SendWatched(kActFlashComp);
        Timer4.SetEnabled(true);
        return;
    }
    if (NoSpace(reply)) {
        Timer3.SetEnabled(false);
        FailWith(kMessageN);
        return;
    }
    if (Has(reply, kPasswordPrompt)) {
        SendLoginPassword();
        StartReplyLimit(Copy(Ctx.PrefCommand, 1, Pos(kCrLf, Ctx.PrefCommand) + 1), &kPreferenceUnconfirmed);
        return;
    }
    if (acknowledged) {
        Timer3.SetEnabled(false);
        StopReplyLimit();
        Ctx.InstState = stVerifyInstall;
        Timer2.SetEnabled(true);
    }
    // Not acknowledged: keep watching for "Operation successful.", within the reply limit.
}

// ---- stVerifyInstall

void TStatusDlg::VerifyInstallStep() {
    resultText_.clear();
    CheckInstall();
}

// The reply is judged once its prompt has come back (the channel then starts Timer2).
void TStatusDlg::CheckInstall() {
    if (!Ctx.QueryPending) {
        shLoad_.clear();
        Ctx.QueryPending = true;
        Ctx.AwaitPrompt = true;
        SendToDevice(kShInst);
        StartReplyLimit(kShInst, &kInstallInfoUnanswered);
        return;
    }
    // The channel hands over at the first ">" in the reply; its prompt line may still be to come.
    if (!ReplyRule::PromptOnLastLine(shLoad_)) {
        Timer2.SetEnabled(true);
        return;
    }
    StopReplyLimit();
    if (PreferredHasFiles()) {
        EnterStage(NextStage(stVerifyInstall));
        return;
    }
    if (ShowMessage(kQuestionV) == MsgResult::Yes) {
        // The preference is set again, then read again.
        Ctx.QueryPending = false;
        Ctx.InstState = stSetPreference;
        Timer2.SetEnabled(true);
        return;
    }
    FailWith(kMessageQ2);
}

// Whether the preferred install names the package's release and/or patch file.
bool TStatusDlg::PreferredHasFiles() const {
    std::string part = shLoad_;
    if (const int current = Pos(kCurrentInstall, part); current > 0) part = Copy(part, current + 1, Length(part));
    if (const int preferred = Pos(kPreferred, part); preferred > 0)
        part = Copy(part, preferred, Length(part) - preferred);
    const std::string release = plan_.ReleaseFile();
    const std::string patch = plan_.PatchFile();
    if (!release.empty() && patch.empty()) return Has(part, release.c_str());
    if (!patch.empty() && release.empty()) return Has(part, patch.c_str());
    if (!release.empty() && !patch.empty()) return Has(part, release.c_str()) && Has(part, patch.c_str());
    return false;
}

// ---- stComplete

std::string TStatusDlg::CompletionQuestion() const {
    std::string text = kCompletionHeader;
    for (const std::string& file : {plan_.ReleaseFile(), plan_.PatchFile(), plan_.HelpFile(), plan_.OtherFiles()})
        if (!file.empty()) text += file + kCrLf;
    return text + kCompletionQuestion;
}

void TStatusDlg::CompleteStep() {
    if (!Ctx.Finishing) {
        ShowMarker(5);
        const std::string text = CompletionQuestion();
        const SequenceMessage question = {kCompletionTitle, text.c_str(), MsgIcon::Information, MsgButtons::YesNo};
        const MsgResult restart = ShowMessage(question);
        if (halted_) return;  // the connection went while the operator read the question
        // The restart is not awaited: the connection is closed right after the command.
        restartChosen_ = restart == MsgResult::Yes;
        SendToDevice(restartChosen_ ? kRestartReb : kNoRestart);
        if (restartChosen_) restartSentAt_ = Loop().Now();
        Ctx.Finishing = true;
        Timer2.SetEnabled(true);
        return;
    }
    if (TelnetConnected() || SerialOpen()) {
        CloseDeviceChannel();
        Timer2.SetEnabled(true);
        return;
    }
    // What runs after the restart is read before the install counts as done.
    if (restartCheck_.enabled && restartChosen_) {
        EnterRestartWait();
        return;
    }
    // Left for a check after a restart that was then not made: they stay, and the log says so.
    if (!afterRestart_.deferred.empty())
        AppendStatusText(kCrLf + std::string("## No restart: the old files stay on the flash") + kCrLf);
    screen_.SetCursor(Cursor::Default);
    ShowMessage(kMessageC);
    EndWithSuccess();
}
