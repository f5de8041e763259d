#include "InstallOrder.h"

#include <algorithm>
#include <cstdlib>

#include "InstallStates.h"
#include "platform/text/Text.h"

const InstallOrder kDeleteFirst = {"delete-first", {stDeleteFiles, stTransfer, stClearInstall, stComplete}, true, false};
const InstallOrder kTransferFirst = {
    "transfer-first", {stTransfer, stClearInstall, stDeleteFiles, stComplete}, false, false};
const InstallOrder kCheckOrder = {"check", {stCheckReport}, false, true};
const InstallOrder kTransferFirstUntilRestart = {"transfer-first", {stTransfer, stClearInstall, stComplete}, false, false};
const InstallOrder kAfterRestart = {"after-restart", {stDeleteFiles, stRestartEnd}, false, false};

const InstallOrder& WithDeletionsAfterRestart(const InstallOrder& order) {
    return &order == &kTransferFirst ? kTransferFirstUntilRestart : order;
}

bool ParseOrderChoice(const std::string& text, OrderChoice& choice) {
    if (text == "auto") choice = OrderChoice::Auto;
    else if (text == "transfer-first") choice = OrderChoice::TransferFirst;
    else if (text == "delete-first") choice = OrderChoice::DeleteFirst;
    else return false;
    return true;
}

namespace {

// The stage a state belongs to, by its entry state.
int StageOf(int state) {
    if (state == stSetPreference || state == stVerifyInstall) return stClearInstall;
    return state;
}

std::string Bytes(std::int64_t n) { return n < 0 ? std::string("unknown") : std::to_string(n) + " bytes"; }

}  // namespace

int NextStage(const InstallOrder& order, int from, bool keepOldFiles) {
    const int stage = StageOf(from);
    auto it = std::find(order.stages.begin(), order.stages.end(), stage);
    // The flash check, or a state of no listed stage, leads to the first stage.
    it = it == order.stages.end() ? order.stages.begin() : it + 1;
    while (it != order.stages.end() && keepOldFiles && *it == stDeleteFiles) ++it;
    return it == order.stages.end() ? stComplete : *it;
}

std::int64_t RoomMargin(std::int64_t packageBytes) {
    return std::max<std::int64_t>(kRoomMarginMin, packageBytes < 0 ? 0 : packageBytes / kRoomMarginDivisor);
}

// A line "free ........ 1234567 bytes": the label at the line's start (blanks before it
// allowed), the number after the leader's last ".".
std::int64_t FlashFreeBytes(const std::string& flashReply) {
    std::size_t from = 0;
    while (from < flashReply.size()) {
        std::size_t end = flashReply.find('\n', from);
        if (end == std::string::npos) end = flashReply.size();
        const std::string line = text::Trim(flashReply.substr(from, end - from));
        from = end + 1;
        if (line.compare(0, 4, "free") != 0 || (line.size() > 4 && line[4] != ' ' && line[4] != '.')) continue;
        const std::size_t dot = line.rfind('.');
        if (dot == std::string::npos) return -1;
        const std::string value = text::Trim(line.substr(dot + 1));
        std::size_t digits = 0;
        while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
        if (digits == 0 || digits > 15) return -1;
        return std::strtoll(value.substr(0, digits).c_str(), nullptr, 10);
    }
    return -1;
}

OrderPlan MakeOrderPlan(const OrderInputs& in) {
    OrderPlan plan;
    plan.freeBefore = in.freeBefore;
    plan.transfers = in.transfers;
    plan.packageBytes = 0;
    for (const auto& f : in.transfers) {
        if (f.bytes < 0) {
            plan.packageBytes = -1;
            break;
        }
        plan.packageBytes += f.bytes;
    }
    plan.margin = RoomMargin(plan.packageBytes);
    if (!in.keepOldFiles) plan.deletions = in.oldFiles;

    const std::string room =
        plan.freeBefore < 0     ? std::string("the free flash is not known")
        : plan.packageBytes < 0 ? std::string("a package file's size is not known")
                                : "free flash " + Bytes(plan.freeBefore) + (plan.RoomEnough() ? " holds" : " is short of") +
                                     " the package's " + Bytes(plan.packageBytes) + " plus a margin of " +
                                     Bytes(plan.margin);
    switch (in.choice) {
        case OrderChoice::Parts:
            plan.order = &kDeleteFirst;
            plan.reason = "the program's own order";
            break;
        case OrderChoice::DeleteFirst:
            plan.order = &kDeleteFirst;
            plan.reason = "asked for; " + room;
            break;
        case OrderChoice::TransferFirst:
            plan.order = &kTransferFirst;
            plan.refused = !plan.RoomEnough();
            plan.reason = (plan.refused ? "refused: " : "asked for; ") + room;
            break;
        case OrderChoice::Auto:
            plan.order = plan.RoomEnough() ? &kTransferFirst : &kDeleteFirst;
            plan.reason = std::string("auto: ") + room +
                          (plan.RoomEnough() ? "" : "; the old files go first, as in the program's own order");
            break;
    }

    // Transfer-first deletes a package file's namesake on the flash right before its own
    // transfer, since the router will not write over it.
    if (plan.order == &kTransferFirst && !in.keepOldFiles)
        for (const auto& t : in.transfers)
            for (const auto& d : in.oldFiles)
                if (text::LowerCase(d.name) == text::LowerCase(t.name)) plan.replaced.push_back(d.name);

    if (!plan.refused && plan.freeBefore >= 0 && plan.packageBytes >= 0) {
        std::int64_t after = plan.freeBefore - plan.packageBytes;
        bool known = true;
        for (const auto& d : plan.deletions) {
            known = known && d.bytes >= 0;
            after += d.bytes;
        }
        if (known) plan.freeAfter = after;
    }
    return plan;
}

std::string OrderLine(const OrderPlan& plan) {
    return std::string("## Install order: ") + plan.order->name + " (" + plan.reason + ")";
}
