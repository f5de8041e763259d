#pragma once
// The order in which the install's stages run after the flash check: data the dispatch
// follows, beside SequencePlan (which stays what the package asks for).
//   delete-first    the old files go, the flash is compacted, then the package is sent and
//                   made the preferred install (the program's own order, and the windows' one);
//   transfer-first  every package file is sent and verified and the preference set and
//                   verified before any old file goes, so that a failure leaves the old
//                   release and its preference in place;
//   check           reads what an install needs and tells what it would do; sends nothing
//                   that changes the router.
// The stage files never ask which order runs: they hand over to the next stage the order
// names, and the lists the order fills (the old files, the files replaced by their own
// transfer) are all they see of it. The check reports the plan the same function makes for an
// install, so the two cannot drift apart.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the operator asks for. Parts: the windows' fixed order, said nowhere.
enum class OrderChoice { Parts, Auto, TransferFirst, DeleteFirst };

// "auto", "transfer-first", "delete-first"; false for anything else.
bool ParseOrderChoice(const std::string& text, OrderChoice& choice);

struct InstallOrder {
    const char* name;
    // Entry states of the stages after the flash check, in order. stClearInstall stands for
    // the activation (the transfer stage picks its entry), stDeleteFiles for the removal of
    // the old files, which a package that keeps them leaves out.
    std::vector<int> stages;
    // The old preference is deleted before the new one is set ("del inst=pref"). Transfer-first
    // sets the new one over it: between the two the router would have none, and a failed set
    // would leave it so. The read-back of "sh inst" still has to show the new files.
    bool clearsPreference;
    bool readOnly;
};

extern const InstallOrder kDeleteFirst;
extern const InstallOrder kTransferFirst;
extern const InstallOrder kCheckOrder;
// Transfer-first when a restart and the check of what runs after it follow: the old files
// stay until that check has seen the new release run (kAfterRestart deletes them then), so
// that a release that does not come up still has the old one beside it.
extern const InstallOrder kTransferFirstUntilRestart;
// The pass after the restart, once the new release was seen running: the old files left for
// then, and the end.
extern const InstallOrder kAfterRestart;

// The order the dispatch follows when the restart and its check are known to follow: the one
// that leaves the old files for after the check, or the order itself when it deletes them
// before anything is sent.
const InstallOrder& WithDeletionsAfterRestart(const InstallOrder& order);

// The stage after `from` in the order (stComplete after the last one). A stage that is not
// listed (a state inside a stage) counts as its stage's entry.
int NextStage(const InstallOrder& order, int from, bool keepOldFiles);

// Free flash must hold every package file plus this margin before the old files may stay
// while the new ones are written: a twentieth of the package's bytes, at least 64 KiB (the
// flash stores files in blocks, and the install preference is written after them).
constexpr std::int64_t kRoomMarginMin = 64 * 1024;
constexpr int kRoomMarginDivisor = 20;
std::int64_t RoomMargin(std::int64_t packageBytes);

// The free bytes a "sh flash" reply reports on its "free" line; -1 when it has none.
std::int64_t FlashFreeBytes(const std::string& flashReply);

// What an install would do, from what was read before any change.
struct OrderPlan {
    struct File {
        std::string name;
        std::int64_t bytes = -1;  // -1: unknown
    };
    const InstallOrder* order = &kDeleteFirst;
    bool refused = false;      // transfer-first was asked for and the room is short
    std::string reason;        // why this order (one line, for the log, the output and the report)
    std::int64_t freeBefore = -1;
    std::int64_t packageBytes = -1;  // -1: a package file's size is unknown
    std::int64_t margin = 0;
    std::optional<std::int64_t> freeAfter;  // estimated, after the last compaction; may be below 0
    std::vector<File> transfers;     // the package files, in the order they are sent
    std::vector<File> deletions;     // old files the install deletes (replaced ones included)
    std::vector<std::string> replaced;  // package files on the flash, deleted before their own transfer
    bool RoomEnough() const { return freeBefore >= 0 && packageBytes >= 0 && freeBefore >= packageBytes + margin; }
};

struct OrderInputs {
    OrderChoice choice = OrderChoice::Parts;
    std::int64_t freeBefore = -1;
    std::vector<OrderPlan::File> transfers;  // sizes as found in the package folder
    std::vector<OrderPlan::File> oldFiles;   // the listings' old files that the install deletes
    bool keepOldFiles = false;
};

// The order an install takes and what it does. Auto takes transfer-first when the room is
// enough, the program's own order otherwise; transfer-first with the room short is refused.
OrderPlan MakeOrderPlan(const OrderInputs& in);

// The plan's order line, as the status log and the output show it.
std::string OrderLine(const OrderPlan& plan);

// What the read-only check found: the plan an install would follow, the questions it would
// ask and what would stop it (each a box's title and text).
struct InstallCheck {
    struct Box {
        std::string title;
        std::string text;
    };
    bool done = false;  // the check ran to its report
    OrderPlan plan;
    std::vector<Box> questions;
    std::vector<Box> stops;
    bool Installable() const { return done && stops.empty() && !plan.refused; }
};
