// The install order, chosen once the flash check is done and before anything on the router
// changes (BeginOrder): what the package needs against the free flash, the old files the
// listings found and the files the package replaces. The stages after it hand over by the
// order (EnterStage, NextStage). The read-only check ends here too (stCheckReport,
// FinishCheck): it reports the plan an install would have followed.

#include <cstdlib>

#include "console/uGblMthod.h"
#include "platform/files/File.h"
#include "platform/text/Text.h"
#include "uStatusDlg.h"

using text::LowerCase;

namespace {

const char* const kCrLf = "\r\n";

std::int64_t Number(const std::string& s) {
    if (s.empty() || s.size() > 15) return -1;
    for (char c : s)
        if (c < '0' || c > '9') return -1;
    return std::strtoll(s.c_str(), nullptr, 10);
}

}  // namespace

// Transfer-first was asked for and the free flash cannot hold the package beside the old files.
static const SequenceMessage kRoomShort = {
    "容量チェック",
    "Flashの空き容量が足りないため、古いファームウェアファイルを残したまま\r\n"
    "新しいファイルを転送することができません。\r\n"
    "対象機器は変更していません。",
    MsgIcon::Error, MsgButtons::OK};

// Not even the old files' room holds the package (the transfer stage's message N).
static const SequenceMessage kNoRoom = {
    "転送エラー",
    "Flashに空き容量がありません。\r\n"
    "ファイルを削除してFlashに容量を確保して下さい。",
    MsgIcon::Error, MsgButtons::OK};

void TStatusDlg::BeginOrder() {
    // After the restart the order was chosen long ago: what is left of it follows.
    if (afterRestartPass_) {
        BeginDeferredRemoval();
        return;
    }
    OrderInputs in;
    in.choice = orderChoice_;
    in.freeBefore = Ctx.FlashFree;
    in.keepOldFiles = plan_.KeepOldFiles();
    for (const std::string& name : ListEntries(Ctx.TransferList)) {
        const std::optional<std::uint64_t> size = FileSize(plan_.PackageFolder() + name);
        in.transfers.push_back({name, size ? static_cast<std::int64_t>(*size) : -1});
    }
    // The listings hold the names in their own letter case; the removal sends them lower-cased.
    const std::string listing = LowerCase(Ctx.ListingText);
    for (const std::string& entry : ListEntries(Ctx.DeleteList)) {
        const std::string name = LowerCase(entry);
        if (KindNotInPackage(name)) continue;
        in.oldFiles.push_back({name, Number(TGlobalMethod::GetFlashFileSize(name, listing))});
    }
    orderPlan_ = MakeOrderPlan(in);
    if (orderChoice_ != OrderChoice::Parts) AppendStatusText(kCrLf + OrderLine(orderPlan_) + kCrLf);
    if (checkOnly_) {
        Ctx.InstState = stCheckReport;
        Timer2.SetEnabled(true);
        return;
    }
    if (orderPlan_.refused) {
        FailWith(kRoomShort);
        return;
    }
    order_ = orderPlan_.order;
    // The removal stage gets the listings' entries as they are (its skip rule still applies);
    // a replaced file waits for its own transfer.
    Ctx.OldFiles.clear();
    Ctx.ReplaceFiles.clear();
    for (const std::string& entry : ListEntries(Ctx.DeleteList)) {
        bool replaced = false;
        for (const std::string& r : orderPlan_.replaced) replaced = replaced || r == LowerCase(entry);
        (replaced ? Ctx.ReplaceFiles : Ctx.OldFiles) += (replaced ? LowerCase(entry) : entry) + kCrLf;
    }
    Ctx.DeleteList.clear();
    if (restartCheck_.enabled && restartCheck_.deferDeletions) DeferDeletions();
    EnterStage(NextStage(stFlashCheck));
}

void TStatusDlg::DeferDeletions() {
    order_ = &WithDeletionsAfterRestart(*order_);
    if (order_ == orderPlan_.order || plan_.KeepOldFiles()) return;
    std::string names;
    for (const std::string& entry : ListEntries(Ctx.OldFiles)) {
        const std::string name = LowerCase(entry);
        if (KindNotInPackage(name)) continue;
        afterRestart_.deferred.push_back(name);
        names += (names.empty() ? "" : ", ") + name;
    }
    if (!names.empty())
        AppendStatusText(std::string("## The old files are deleted after the restart, once the new release is seen "
                                     "running: ") +
                         names + kCrLf);
}

int TStatusDlg::NextStage(int from) const { return ::NextStage(*order_, from, plan_.KeepOldFiles()); }

void TStatusDlg::EnterStage(int stage) {
    if (stage == stDeleteFiles) {
        Ctx.DeleteList += Ctx.OldFiles;
        Ctx.OldFiles.clear();
    }
    Ctx.InstState = stage;
    if (stage == stDeleteFiles) ShowMarker(2);
    if (stage == stTransfer) ShowMarker(3);
    if (stage == stClearInstall || stage == stSetPreference) ShowMarker(4);
    // The restart step's marker moves when its question is built.
    Timer2.SetEnabled(true);
}

// ---- stCheckReport

void TStatusDlg::CheckReportStep() { FinishCheck(); }

void TStatusDlg::FinishCheck() {
    if (check_.done) return;
    check_.done = true;
    check_.plan = orderPlan_;
    // Stopped before the flash check: the package's files are all that is known.
    if (check_.plan.transfers.empty()) {
        OrderInputs in;
        in.choice = orderChoice_;
        for (const std::string& name : ListEntries(Ctx.TransferList)) {
            const std::optional<std::uint64_t> size = FileSize(plan_.PackageFolder() + name);
            in.transfers.push_back({name, size ? static_cast<std::int64_t>(*size) : -1});
        }
        check_.plan = MakeOrderPlan(in);
    }
    if (check_.stops.empty() && check_.plan.refused) check_.stops.push_back({kRoomShort.Title, kRoomShort.Text});
    // Even with the old files gone the package would not fit.
    if (check_.stops.empty() && check_.plan.freeAfter && *check_.plan.freeAfter < 0)
        check_.stops.push_back({kNoRoom.Title, kNoRoom.Text});
    Halt();
    EndWithSuccess();
}
