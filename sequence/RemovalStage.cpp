// Removal of the old firmware files (stDeleteFiles), under the step "2.古いﾌｧｰﾑｳｴｱﾌｧｲﾙの削除":
// one "del file=" per DeleteList entry, skipping kinds of file the package does not bring,
// then one compaction that frees their space (its flash judgement, DeleteFilesJudge, is in
// FlashStage.cpp). The transfer stage comes back here to delete a file it must send again.

#include "platform/text/Text.h"
#include "uStatusDlg.h"

using text::Copy;
using text::Length;
using text::LowerCase;
using text::Pos;

namespace {

const char* const kCrLf = "\r\n";
// The deletion starts with an empty line, then "del file=" + name + CR LF.
const char* const kDelFile = "del file=";

// Kinds of old file that stay on the router when the package brings none of them.
const char* const kHelpKind = ".hlp";
const char* const kReleaseKind = ".rez";
const char* const kOtherKind = ".rsc";

// Replies.
const char* const kFlashCompacting = "Flash compacting...";
const char* const kOperationSuccessful = "Operation successful.";
const char* const kPromptSign = "> ";
// The password request of a security command: an acknowledging router's prompt, and the
// announcement of the others.
const char* const kPasswordPrompt = "Password:";
const char* const kSecurityCommand = "This is a security command, enter your password at the prompt";

// Routers whose prompt alone acknowledges a change (AckRule).
const char* const kPromptAckVersions[] = {"1.7.0", "1.0.1", "1.1"};
const char* const kPromptAckModel = "VX300";

}  // namespace

// A deletion the router never answered.
static const SequenceMessage kDeletionUnanswered = {
    "応答エラー",
    "古いファームウェアファイルの削除結果を対象機器から確認できませんでした。\r\n"
    "対象機器の状態を確認したのち、再度アプリケーションを実行して下さい。",
    MsgIcon::Error, MsgButtons::OK};

// ---- AckRule: "Operation successful.", or on the old routers the prompt alone

bool TStatusDlg::AckRule(const std::string& reply) const {
    if (Pos(kOperationSuccessful, reply) > 0) return true;
    if (Pos(kPromptSign, reply) == 0) return false;
    for (const char* version : kPromptAckVersions)
        if (Ctx.RouterVersion == version) return true;
    return Ctx.RouterModel == kPromptAckModel;
}

void TStatusDlg::SendLoginPassword() {
    resultText_.clear();
    SendWatched((Windows.Login ? Windows.Login->Password() : std::string()) + kCrLf);
}

// ---- stDeleteFiles: Timer2

void TStatusDlg::DeleteFilesStep() {
    resultText_.clear();
    if (DeleteNextFile()) return;  // Timer3 watches the reply
    // A file deleted for its own transfer goes back to it; the old files' removal hands over
    // to the order's next stage.
    EnterStage(Ctx.TransferList.empty() ? NextStage(stDeleteFiles) : stTransfer);
}

bool TStatusDlg::KindNotInPackage(const std::string& name) const {
    return (plan_.HelpFile().empty() && Pos(kHelpKind, name) > 0) ||
           (plan_.ReleaseFile().empty() && Pos(kReleaseKind, name) > 0) ||
           (plan_.OtherFiles().empty() && Pos(kOtherKind, name) > 0);
}

// Sends the deletion of the next entry; false when nothing is left.
bool TStatusDlg::DeleteNextFile() {
    std::string& list = Ctx.DeleteList;
    for (;;) {
        const int lineEnd = Pos(kCrLf, list);
        if (lineEnd == 0 || Length(list) <= 2) return false;
        const std::string name = LowerCase(Copy(list, 1, lineEnd - 1));
        list.erase(0, static_cast<std::size_t>(lineEnd) + 1);
        if (KindNotInPackage(name)) continue;
        if (Length(list) <= 2) list.clear();

        Ctx.LastCommand = std::string(kCrLf) + kDelFile + name + kCrLf;
        Timer3.SetInterval(StepInterval());
        SendWatched(Ctx.LastCommand);
        Timer3.SetEnabled(true);
        StartReplyLimit(Ctx.LastCommand, &kDeletionUnanswered);
        return true;
    }
}

// ---- stDeleteFiles: Timer3, with a reply in ResultText

void TStatusDlg::DeleteFilesWatch() {
    // Judged whole: a slow line brings the echo first, and the router may still be deleting,
    // compacting or about to ask for the password. A router that prints no prompt for the
    // empty line ahead of the command is judged once its line falls quiet (ReplyWhole).
    if (!ReplyWhole(resultText_)) return;
    const bool acknowledged = AckRule(resultText_);
    if (Pos(kFlashCompacting, resultText_) > 0) {
        // The router compacts on its own: wait for it, then delete the next entry.
        if (acknowledged) Ctx.CompactSeen = true;
        resultText_.clear();
        Timer3.SetEnabled(false);
        StopReplyLimit();
        Timer4.SetEnabled(true);
        return;
    }
    if (Pos(acknowledged ? kPasswordPrompt : kSecurityCommand, resultText_) > 0) {
        SendLoginPassword();
        StartReplyLimit(Ctx.LastCommand, &kDeletionUnanswered);
        return;
    }
    // Any other text ends the deletion; the router's error texts are not examined here.
    Timer3.SetEnabled(false);
    resultText_.clear();
    StopReplyLimit();
    if (!Ctx.DeleteList.empty()) {
        Timer2.SetEnabled(true);
        return;
    }
    // The last one: compact the flash once (DeleteFilesJudge starts it when the flash is idle).
    Ctx.CompactSeen = false;
    Timer4.SetEnabled(true);
}
