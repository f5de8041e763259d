// Flash status and compaction: the file-system check (stFileCheck), the first flash status
// (stFlashCheck), the judgement of every "sh flash" reply (FlashInfoJudge) and the poller
// that follows a running flash operation within a time budget (Timer4Timer). The removal,
// transfer and activation stages start the same wait; the wait window is TCompactionDlg.

#include <algorithm>
#include <cstdlib>

#include "console/uGblMthod.h"
#include "platform/text/Text.h"
#include "uCompactionDlg.h"
#include "uStatusDlg.h"

using text::Copy;
using text::Length;
using text::Pos;

namespace {

const char* const kShFfileCheck = "sh ffile check\r\n";
const char* const kShFlash = "sh flash\r\n";
const char* const kActFlashComp = "act flash comp\r\n";

// Labels of the "sh flash" reply.
const char* const kFfsInfo = "FFS info:";
const char* const kGlobalOperation = "global operation";
const char* const kIdle = "none";
const char* const kEstCompactionTime = "est compaction time";

// Estimate when the router gives none (seconds).
constexpr int kDefaultEstimate = 600;
// The poller: at once, then every 10 s, counting 10 s per tick up to twice the estimate.
constexpr int kFirstPollMs = 1;
constexpr int kPollMs = 10000;
constexpr int kSecondsPerPoll = 10;
// PrepTimeout after a flash wait ran out of time.
constexpr int kPrepTimedOut = 8;
// Whatever the estimate, a flash wait lasts at least a minute: an estimate of 0 (or of less
// than a poll) would end the wait at its first tick, before the compaction was even started.
constexpr int kMinWaitSeconds = 60;

// A whole number of seconds, blanks around it allowed; false for anything else.
bool ParseSeconds(const std::string& s, int& seconds) {
    const std::string t = text::Trim(s);
    if (t.empty() || t.size() > 8) return false;  // twice the estimate stays an int
    for (char c : t)
        if (c < '0' || c > '9') return false;
    seconds = std::atoi(t.c_str());
    return true;
}

}  // namespace

// A flash wait ran out of time; reported at the file-system check that follows.
static const SequenceMessage kMessageP = {
    "書き込み準備エラー",
    "書き込み準備中に対象機器からの応答がありませんでした。\r\n"
    "しばらく時間を開けてから再度アプリケーションを実行して下さい。",
    MsgIcon::Error, MsgButtons::OK};

// ---- stFileCheck

void TStatusDlg::FileCheckStep() {
    resultText_.clear();
    CheckFileSystem();
}

// The reply itself is not judged: the channel starts Timer2 when the prompt comes back.
// (A flash wait that runs out of time reports it at once, Timer4Timer.)
void TStatusDlg::CheckFileSystem() {
    if (!Ctx.QueryPending) {
        shLoad_.clear();
        Ctx.QueryPending = true;
        Ctx.AwaitPrompt = true;
        SendToDevice(kShFfileCheck);
        StartReplyLimit(kShFfileCheck);
        return;
    }
    // The channel hands over at the first ">"; what is still on its way would reach the flash
    // status query's buffer.
    if (!ReplyRule::PromptOnLastLine(shLoad_)) {
        Timer2.SetEnabled(true);
        return;
    }
    Ctx.QueryPending = false;
    StopReplyLimit();
    Ctx.InstState = stFlashCheck;
    Timer2.SetEnabled(true);
}

// ---- stFlashCheck

void TStatusDlg::FlashCheckStep() {
    if (!Ctx.CompactSeen && !Ctx.FlashChecked) {
        SendFlashQuery();
        StartReplyLimit(kShFlash);
        return;
    }
    // The install order is chosen here, before anything changes (OrderStage.cpp).
    if (Ctx.CompactSeen && Ctx.FlashChecked) BeginOrder();
    // Otherwise a flash wait runs; FlashInfoJudge starts Timer2 when it ends.
}

void TStatusDlg::SendFlashQuery() {
    shLoad_.clear();
    Ctx.LastCommand = kShFlash;
    Ctx.FlashQueryPending = true;
    SendToDevice(kShFlash);
}

// ---- FlashInfoJudge: a whole "sh flash" reply is in ShLoad

void TStatusDlg::FlashInfoJudge() {
    if (halted_) return;  // a late reply after the run ended
    std::string info = shLoad_;
    if (const int p = Pos(kFfsInfo, info); p > 0) info = Copy(info, p, Length(info));
    // Anything but "none", an empty value included, is an operation in progress.
    const bool idle = TGlobalMethod::GetFlashInfoValue(info, kGlobalOperation) == kIdle;
    if (!Ctx.EstimateTaken) {
        Ctx.EstimateTaken = true;
        TakeCompactEstimate(info);
    }
    if (const StateEntry* e = FindState(Ctx.InstState); e && e->Judge) (this->*e->Judge)(idle);
}

// "120 seconds" gives 120; no estimate, or one that is no whole number, the default. The
// package's compaction time, when it has one, overrides what the router says.
void TStatusDlg::TakeCompactEstimate(const std::string& info) {
    const std::string estimate = text::Trim(TGlobalMethod::GetFlashInfoValue(info, kEstCompactionTime));
    int seconds = 0;
    Ctx.CompactEstimate = kDefaultEstimate;
    if (!estimate.empty()) {
        const int blank = text::LastDelimiter(" ", estimate);
        const std::string number = blank > 0 ? Copy(estimate, 1, blank - 1) : estimate;
        if (ParseSeconds(number, seconds)) Ctx.CompactEstimate = seconds;
    }
    const std::string packageTime = plan_.CompactionTime();
    if (!packageTime.empty() && ParseSeconds(packageTime, seconds)) Ctx.CompactEstimate = seconds;
}

void TStatusDlg::FlashCheckJudge(bool idle) {
    StopReplyLimit();
    if (idle) {
        // The room the install order is chosen by: the last status before any change.
        Ctx.FlashFree = FlashFreeBytes(shLoad_);
        Timer4.SetEnabled(false);
        if (Ctx.CompactSeen) {
            CloseCompactionDlg();
            Ctx.CompactElapsed = 0;
        }
        Ctx.CompactSeen = true;
        Ctx.FlashChecked = true;
        Timer2.SetEnabled(true);
    } else if (!Ctx.CompactSeen) {
        ShowCompactionDlg();
        Ctx.CompactSeen = true;
        Timer4.SetEnabled(true);
    }
}

// After the deletions: the first "none" starts the compaction, the next "none" ends the wait.
void TStatusDlg::DeleteFilesJudge(bool idle) {
    if (idle) {
        if (!Ctx.CompactSeen) {
            Ctx.CompactElapsed = 0;
            Ctx.CompactSeen = true;
            ShowCompactionDlg();
            SendToDevice(kActFlashComp);
        } else {
            Timer4.SetEnabled(false);
            CloseCompactionDlg();
            Ctx.CompactElapsed = 0;
            Timer2.SetEnabled(true);
        }
    } else {
        if (!Windows.CompactionDlg || !Windows.CompactionDlg->Visible()) ShowCompactionDlg();
        Ctx.CompactSeen = true;
    }
}

// Transfer and activation wait for a running operation to end before they go on.
void TStatusDlg::EndFlashWaitJudge(bool idle) {
    if (!idle) return;
    Timer4.SetEnabled(false);
    CloseCompactionDlg();
    shLoad_.clear();
    Ctx.CompactElapsed = 0;
    Timer2.SetEnabled(true);
}

// ---- Timer4: poll the flash status within twice the estimate

void TStatusDlg::Timer4Timer() {
    if (Timer4.Interval() != kPollMs) Timer4.SetInterval(kPollMs);
    if (Ctx.CompactElapsed < std::max(2 * Ctx.CompactEstimate, kMinWaitSeconds)) {
        Ctx.CompactElapsed += kSecondsPerPoll;
        // A query still unanswered is not repeated.
        if (!Ctx.FlashQueryPending) {
            shLoad_.clear();
            Ctx.FlashQueryPending = true;
            SendToDevice(kShFlash);
        }
        return;
    }
    // The budget is spent: told at once, wherever the wait was. A "sh flash" still unanswered,
    // or a load outstanding, would route any later reply away from the step that was to
    // report it.
    Timer4.SetEnabled(false);
    CloseCompactionDlg();
    Ctx.PrepTimeout = kPrepTimedOut;
    Ctx.FlashQueryPending = false;
    Ctx.Transferring = false;
    CloseProgressDlg();
    FailWith(kMessageP);
}

// ---- the wait window's closing, also when it was not showing

void TStatusDlg::CompactionWaitClosed() {
    Timer4.SetInterval(kFirstPollMs);
    Ctx.EstimateTaken = false;
}
