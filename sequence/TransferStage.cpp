// Transfer of the package files and their verification (stTransfer, Timer5, Timer6), under the
// step "3.ﾌｧｰﾑｳｴｱﾌｧｲﾙの転送". For each TransferList entry: the transfer window starts the TFTP
// server, the router is told to load the file, its reply is judged (TransferWatch), then
// "sh load" must say "Load Complete" and the file is listed until its size is the package's.
// A file that fails there goes back through the removal stage and is sent again. The flash
// judgement row of this state (EndFlashWaitJudge) is in FlashStage.cpp.

#include "PackageFiles.h"
#include "console/uGblMthod.h"
#include "platform/text/Text.h"
#include "transport/uProgressDlg.h"
#include "uStatusDlg.h"

using text::Copy;
using text::Length;
using text::Pos;

namespace {

const char* const kCrLf = "\r\n";
// "\r\n" + "load file=" + name + " server=" + the PC's address + " dest=flash" + "\r\n"
const char* const kLoadFile = "load file=";
const char* const kServer = " server=";
const char* const kDestFlash = " dest=flash";
const char* const kShLoad = "sh load\r\n";
const char* const kShFile = "sh file=";  // + "*" + extension, or + the name itself
const char* const kActFlashComp = "act flash comp\r\n";

// The set-preference command, sent by the activation stage.
const char* const kSetInstPref = "set inst=pref";
const char* const kRel = " rel=";
const char* const kPat = " pat=";
// Models that take the new preference without the old one being deleted first.
const char* const kKeepPrefModels[] = {"VX120", "VX130", "VX160"};
constexpr int kModelPrefixLength = 5;

// Replies to the load command, in the order they are judged.
const char* const kError = "Error";
const char* const kInsufficientMemory = "Insufficient memory";
const char* const kSpaceForFile = "space for file.";
const char* const kInsufficientDevice = "insufficient device";
const char* const kWriteError = "write error";
const char* const kMustDelete = "The existing file must be deleted before overwriting.";
const char* const kNoResponse = "No response";
const char* const kTransferFailed = "File transfer failed";
const char* const kFileNotFound = "File not found";
const char* const kAccessViolation = "Access violation";
const char* const kNotForModel = "File not intended for this router model.";
const char* const kHeaderInvalid = "File header invalid.";
const char* const kFlashCompacting = "Flash compacting...";
const char* const kTransferOk = "File transfer successfully completed.";
const char* const kPasswordPrompt = "Password:";

// The load status reply.
const char* const kLastMessage = "Last Message";
const char* const kLoadComplete = "Load Complete";

// A size that still differs after this many listings asks whether to send the file again.
constexpr int kMaxListings = 100;

// The router may take long to fetch and store a big file, but not that long without a word or
// a byte fetched.
constexpr int kLoadSilenceLimitMs = 10 * 60 * 1000;

bool Has(const std::string& reply, const char* marker) { return Pos(marker, reply) > 0; }

// The listing that shows the file: "sh file=*" + its extension, from the first "." for at
// most the dot's position + 3 characters. A name without a ".", or one whose extension that
// cut would shorten (more dots after the first), is listed by its own name instead, so that
// the listing still shows it.
std::string ListingQuery(const std::string& file) {
    const int dot = Pos(".", file);
    if (dot > 0) {
        const std::string extension = Copy(file, dot, dot + 3);
        if (dot + Length(extension) - 1 == Length(file)) return std::string(kShFile) + "*" + extension + kCrLf;
    }
    return std::string(kShFile) + file + kCrLf;
}

}  // namespace

// Router replies to the load command (title "転送エラー").
static const SequenceMessage kMessageN = {
    "転送エラー",
    "Flashに空き容量がありません。\r\n"
    "ファイルを削除してFlashに容量を確保して下さい。",
    MsgIcon::Error, MsgButtons::OK};
static const SequenceMessage kQuestionW = {
    "書き込みエラー",
    "Flash への書き込みに失敗しました。\r\n"
    "再度実行しますか？",
    MsgIcon::Error, MsgButtons::YesNo};
static const SequenceMessage kMessageX = {
    "転送エラー",
    "Flash上に転送するファイルと同名のファイルが存在します。\r\n"
    "Flash上のファイルの名前を変更するか、ファイルを削除して\r\n"
    "から再度実行して下さい。",
    MsgIcon::Error, MsgButtons::OK};
static const SequenceMessage kMessageT = {"転送エラー", "TFTPサーバからの応答がありません。", MsgIcon::Error,
                                          MsgButtons::OK};
static const SequenceMessage kMessageF1 = {"転送エラー", "ファイルが見つかりません。", MsgIcon::Error, MsgButtons::OK};
static const SequenceMessage kMessageF2 = {"転送エラー", "ファイルにアクセスできません。", MsgIcon::Error,
                                           MsgButtons::OK};
static const SequenceMessage kMessageM = {
    "転送エラー",
    "このファームウェアはこの機種用のものではありません。\r\n"
    "このまま再起動をせず、対象機種をよくお確かめの上、\r\n"
    "再度アプリケーションを実行してください。",
    MsgIcon::Error, MsgButtons::OK};
static const SequenceMessage kMessageF3 = {"転送エラー", "ファイルの転送に失敗しました。", MsgIcon::Error,
                                           MsgButtons::OK};
// Question R: "下記ファイルの転送に失敗しました。" + CR LF + the file + CR LF + the rest.
const char* const kQuestionRTitle = "転送エラー";
const char* const kQuestionRHead = "下記ファイルの転送に失敗しました。\r\n";
const char* const kQuestionRTail =
    "再度転送を行いますか？"
    "\r\n"
    "\"いいえ\"を選択した場合、インストーラを終了します。";

// The bounded waits: the router's reply to the load command, to "sh load" and to the listing.
static const SequenceMessage kLoadUnanswered = {
    "転送エラー",
    "ファイル転送の結果を対象機器から確認できませんでした。\r\n"
    "対象機器の状態を確認したのち、再度アプリケーションを実行して下さい。",
    MsgIcon::Error, MsgButtons::OK};
static const SequenceMessage kLoadStatusUnknown = {
    "転送エラー",
    "ファイルの転送状態を対象機器から確認できませんでした。\r\n"
    "対象機器の状態を確認したのち、再度アプリケーションを実行して下さい。",
    MsgIcon::Error, MsgButtons::OK};
static const SequenceMessage kListingUnanswered = {
    "転送エラー",
    "転送したファイルのサイズを対象機器から確認できませんでした。\r\n"
    "対象機器の状態を確認したのち、再度アプリケーションを実行して下さい。",
    MsgIcon::Error, MsgButtons::OK};

// ---- stTransfer: Timer2

void TStatusDlg::TransferStep() {
    resultText_.clear();
    if (!TransferNextFile()) AllFilesTransferred();
}

void TStatusDlg::AllFilesTransferred() {
    const std::string release = plan_.ReleaseFile();
    const std::string patch = plan_.PatchFile();
    bool keepPreference = (!patch.empty() && release.empty()) || !order_->clearsPreference;
    for (const char* model : kKeepPrefModels)
        if (Copy(Ctx.RouterModel, 1, kModelPrefixLength) == model) keepPreference = true;
    Ctx.InstState = keepPreference ? stSetPreference : stClearInstall;
    MoveMarker(3, 4);
    Ctx.PrefCommand = kSetInstPref;
    if (!release.empty()) Ctx.PrefCommand += kRel + release;
    if (!patch.empty()) Ctx.PrefCommand += kPat + patch;
    Ctx.PrefCommand += kCrLf;
    Timer2.SetEnabled(true);
}

// Sends the load command of the current file; false when every file is on the router.
bool TStatusDlg::TransferNextFile() {
    const std::string& list = Ctx.TransferList;
    const int lineEnd = Pos(kCrLf, list);
    if (lineEnd == 0 || Length(list) <= 2) return false;
    // The entry stays in the list until the file is verified; a file to send again is kept.
    if (Ctx.AdvanceFile) {
        SetCurrentFile(Copy(list, 1, lineEnd - 1));
        Ctx.AdvanceFile = false;
    }
    // A namesake on the flash that the order keeps until now is deleted right before this
    // file's transfer (the router will not write over it); the removal stage comes back here.
    const std::string replaced = text::LowerCase(currentFile_) + kCrLf;
    if (const std::size_t at = Ctx.ReplaceFiles.find(replaced);
        at != std::string::npos && (at == 0 || Ctx.ReplaceFiles.compare(at - 2, 2, kCrLf) == 0)) {
        Ctx.ReplaceFiles.erase(at, replaced.size());
        Ctx.DeleteList = replaced;
        Ctx.InstState = stDeleteFiles;
        Timer2.SetEnabled(true);
        return true;
    }
    Ctx.LastCommand = std::string(kCrLf) + kLoadFile + currentFile_ + kServer + tftpServer_.address + kDestFlash + kCrLf;

    TProgressDlg* progress = Windows.ProgressDlg;
    if (progress) {
        progress->SetFileName(currentFile_);
        progress->Show();  // starts its TFTP server
    }
    if (!progress || !progress->TFTPsrv1.Active()) {
        // The transfer window has told the operator why its server did not start.
        Timer2.SetEnabled(false);
        CloseProgressDlg();
        EndWithFailure();
        return true;
    }
    SendWatched(Ctx.LastCommand);
    resultText_.clear();
    Timer3.SetEnabled(true);
    Ctx.Transferring = true;
    loadBytesSeen_ = progress->ProgressPosition();
    StartReplyLimit(Ctx.LastCommand, &kLoadUnanswered, kLoadSilenceLimitMs);
    return true;
}

// The address the router already reaches the PC at: the telnet connection's own end, or over
// the serial port the end of the route to the router's address; the plan's address (the first
// of the PC's name) only when neither is known.
void TStatusDlg::ChooseTFTPServerAddress() {
    const bool overSerial = Windows.Connection && Windows.Connection->ControlPath() != 0;
    tftpServer_ = ChooseServerAddress(overSerial, channel_.TelnetLocalAddress(), RouterAddress(), plan_.HostAddress());
}

void TStatusDlg::CloseProgressDlg() {
    if (Windows.ProgressDlg && Windows.ProgressDlg->Visible()) Windows.ProgressDlg->Close();
}

// ---- stTransfer: Timer3, the router's reply to the load command

void TStatusDlg::TransferWatch() {
    const std::string& reply = resultText_;
    // Judged once the prompt is back after the router's last message, or the line has fallen
    // quiet after it: a message cut on a slow line ("File transfer failed" before its reason)
    // would be taken for another.
    if (!ReplyWhole(reply)) {
        WatchLoadActivity();
        return;
    }
    // Rules 1 to 8: the router reports why the file is not on its flash.
    if ((Has(reply, kInsufficientMemory) || Has(reply, kSpaceForFile)) && Has(reply, kError)) {
        Timer3.SetEnabled(false);
        CloseProgressDlg();
        FailWith(kMessageN);
        return;
    }
    if ((Has(reply, kInsufficientDevice) || Has(reply, kWriteError)) && Has(reply, kError)) {
        Timer3.SetEnabled(false);
        CloseProgressDlg();
        StopReplyLimit();
        if (ShowMessage(kQuestionW) != MsgResult::Yes) {
            EndOnRefusal();
            return;
        }
        // The compaction's "Flash compacting..." then leads to a flash wait and the same file again.
        resultText_.clear();
        SendWatched(kActFlashComp);
        Timer3.SetEnabled(true);
        StartReplyLimit(kActFlashComp);
        return;
    }
    const SequenceMessage* failure = nullptr;
    if (Has(reply, kMustDelete) && Has(reply, kError)) {
        Timer3.SetEnabled(false);
        CloseProgressDlg();
        FailWith(kMessageX);
        return;
    }
    if (Has(reply, kNoResponse))
        failure = &kMessageT;
    else if (Has(reply, kTransferFailed) && Has(reply, kFileNotFound))
        failure = &kMessageF1;
    else if (Has(reply, kTransferFailed) && Has(reply, kAccessViolation))
        failure = &kMessageF2;
    else if (Has(reply, kNotForModel) || Has(reply, kHeaderInvalid))
        failure = &kMessageM;
    else if (Has(reply, kTransferFailed))
        failure = &kMessageF3;
    if (failure) {
        Timer3.SetEnabled(false);
        resultText_.clear();
        CloseProgressDlg();
        FailWith(*failure);
        return;
    }
    if (Has(reply, kFlashCompacting)) {
        // The flash is busy: wait for it, then the same file is sent again (AdvanceFile is clear).
        resultText_.clear();
        Timer3.SetEnabled(false);
        StopReplyLimit();
        Timer4.SetEnabled(true);
        return;
    }
    if (Has(reply, kTransferOk)) {
        Timer3.SetEnabled(false);
        resultText_.clear();
        CloseProgressDlg();
        StopReplyLimit();
        Ctx.Transferring = false;
        Ctx.VerifyCount = 0;
        Timer5.SetEnabled(true);
        return;
    }
    if (Has(reply, kPasswordPrompt)) {
        SendLoginPassword();
        StartReplyLimit(Ctx.LastCommand, &kLoadUnanswered, kLoadSilenceLimitMs);
        return;
    }
    // Nothing decisive yet: keep watching while the file is being fetched (the router's own
    // text restarts the limit as it arrives).
    WatchLoadActivity();
}

void TStatusDlg::WatchLoadActivity() {
    const std::int64_t bytes = Windows.ProgressDlg ? Windows.ProgressDlg->ProgressPosition() : 0;
    if (bytes == loadBytesSeen_) return;
    loadBytesSeen_ = bytes;
    if (ReplyLimit.Enabled()) StartReplyLimit(Ctx.LastCommand, &kLoadUnanswered, kLoadSilenceLimitMs);
}

// ---- Timer5: one query after a transfer ("sh load"), then the listings of the file

void TStatusDlg::Timer5Timer() {
    Timer5.SetEnabled(false);
    shLoad_.clear();
    std::string query;
    const SequenceMessage* unanswered = &kLoadStatusUnknown;
    if (Ctx.Verifying) {
        query = ListingQuery(currentFile_);
        ++Ctx.VerifyCount;
        unanswered = &kListingUnanswered;
    } else {
        query = kShLoad;
    }
    SendToDevice(query);
    Timer6.SetInterval(StepInterval());
    Timer6.SetEnabled(true);
    StartReplyLimit(query, unanswered);
}

// The size the package gives for a file, by the kind its name shows (PackageFiles.h).
std::string TStatusDlg::ExpectedSize(const std::string& file) const { return ExpectedFileSize(plan_, file); }

// ---- Timer6: the load status and listing replies in ShLoad, judged once stable

void TStatusDlg::Timer6Timer() {
    const std::string reply = shLoad_;
    if (Ctx.Transferring) {
        Ctx.ReplySnapshot = reply;
        return;
    }
    if (!ReplyRule::Stable(reply, Ctx.ReplySnapshot)) return;
    // A pause in a slow line's reply is no end of it: the prompt is.
    if (!ReplyRule::PromptOnLastLine(reply)) return;
    if (Ctx.Verifying) {
        const std::string size = TGlobalMethod::GetFlashFileSize(currentFile_, reply);
        const std::string expected = ExpectedSize(currentFile_);
        if (!expected.empty() && expected != size) {
            if (Ctx.VerifyCount <= kMaxListings) {
                Timer5.SetEnabled(true);
                return;
            }
            Timer6.SetEnabled(false);
            AskTransferAgain(true);
            return;
        }
        Ctx.AdvanceFile = true;
        Ctx.Verifying = false;
        const int lineEnd = Pos(kCrLf, Ctx.TransferList);
        if (lineEnd > 0) Ctx.TransferList.erase(0, static_cast<std::size_t>(lineEnd) + 1);
        Timer6.SetEnabled(false);
        StopReplyLimit();
        Timer2.SetEnabled(true);
        return;
    }
    if (Has(reply, kLastMessage)) {
        Timer6.SetEnabled(false);
        if (Has(TGlobalMethod::GetLoadStatus(reply), kLoadComplete)) {
            StopReplyLimit();
            Ctx.AdvanceFile = true;
            Ctx.Verifying = true;
            Timer5.SetEnabled(true);
            return;
        }
        AskTransferAgain(false);
    }
    // Otherwise the status reply is not whole yet.
}

void TStatusDlg::AskTransferAgain(bool afterListing) {
    StopReplyLimit();
    const std::string text = kQuestionRHead + currentFile_ + kCrLf + kQuestionRTail;
    const SequenceMessage questionR = {kQuestionRTitle, text.c_str(), MsgIcon::Error, MsgButtons::YesNo};
    if (ShowMessage(questionR) != MsgResult::Yes) {
        EndWithFailure();
        return;
    }
    // Delete the copy on the router, then send the file again: it is still the first entry.
    if (afterListing) {
        Ctx.Transferring = true;
        Ctx.Verifying = false;
    }
    // With the old files kept, the removal stage never ran and the list still holds every old
    // file the listings found: only the failed file may go.
    if (plan_.KeepOldFiles()) Ctx.DeleteList.clear();
    Ctx.DeleteList += currentFile_ + kCrLf;
    Ctx.AdvanceFile = true;
    Ctx.InstState = stDeleteFiles;
    Timer2.SetEnabled(true);
}
