// The install order's plan from what was read before any change: the free bytes of a flash
// status, the room with its margin at its edge, and the order each choice takes.

#include <gtest/gtest.h>

#include "sequence/InstallOrder.h"
#include "sequence/InstallStates.h"

namespace {

TEST(InstallOrderPlan, FreeBytesOfAFlashStatus) {
    const struct {
        const char* reply;
        std::int64_t free;
    } cases[] = {
        {"FFS info:\r\n\r\nglobal operation ...... none\r\nfree .................. 16000000 bytes\r\n", 16000000},
        // Indented, and after a line whose value holds the word.
        {"files ....... 3 (free space follows)\r\n   free ...... 70000 bytes\r\n", 70000},
        {"freeze ...... 5 bytes\r\n", -1},
        {"free ...... many bytes\r\n", -1},
        {"global operation ...... none\r\n", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(FlashFreeBytes(c.reply), c.free) << c.reply;
}

OrderInputs Inputs(OrderChoice choice, std::int64_t free) {
    OrderInputs in;
    in.choice = choice;
    in.freeBefore = free;
    in.transfers = {{"vx5-240.rez", 6144}, {"vx5.hlp", 1000}};
    in.oldFiles = {{"old.rez", 2000000}, {"vx5.hlp", 900}};
    return in;
}

TEST(InstallOrderPlan, RoomDecidesTheOrderAtItsEdge) {
    // 7144 bytes of package and the 64 KiB margin: 72680 bytes of room.
    const std::int64_t room = 7144 + kRoomMarginMin;
    const struct {
        OrderChoice choice;
        std::int64_t free;
        const InstallOrder* order;
        bool refused;
    } cases[] = {
        {OrderChoice::Auto, room, &kTransferFirst, false},
        {OrderChoice::Auto, room - 1, &kDeleteFirst, false},
        {OrderChoice::Auto, -1, &kDeleteFirst, false},
        {OrderChoice::TransferFirst, room, &kTransferFirst, false},
        {OrderChoice::TransferFirst, room - 1, &kTransferFirst, true},
        {OrderChoice::TransferFirst, -1, &kTransferFirst, true},
        {OrderChoice::DeleteFirst, 1 << 30, &kDeleteFirst, false},
        {OrderChoice::Parts, 1 << 30, &kDeleteFirst, false},
    };
    for (const auto& c : cases) {
        const OrderPlan p = MakeOrderPlan(Inputs(c.choice, c.free));
        EXPECT_EQ(p.order, c.order) << c.free;
        EXPECT_EQ(p.refused, c.refused) << c.free;
    }
    // A package file of unknown size leaves the room unknown.
    OrderInputs unknown = Inputs(OrderChoice::Auto, 1 << 30);
    unknown.transfers[1].bytes = -1;
    EXPECT_EQ(MakeOrderPlan(unknown).order, &kDeleteFirst);
    // The margin grows with a large package: a twentieth of it.
    EXPECT_EQ(RoomMargin(20 * 1024 * 1024), 1024 * 1024);
}

TEST(InstallOrderPlan, TransferFirstDeletesANamesakeBeforeItsTransferAndForeseesTheRoomAfter) {
    const OrderPlan first = MakeOrderPlan(Inputs(OrderChoice::TransferFirst, 100000));
    EXPECT_EQ(first.replaced, std::vector<std::string>{"vx5.hlp"});
    ASSERT_TRUE(first.freeAfter.has_value());
    EXPECT_EQ(*first.freeAfter, 100000 - 7144 + 2000000 + 900);
    const OrderPlan old = MakeOrderPlan(Inputs(OrderChoice::DeleteFirst, 100000));
    EXPECT_TRUE(old.replaced.empty());
    // A package that keeps the old files deletes none, in either order.
    OrderInputs keep = Inputs(OrderChoice::TransferFirst, 100000);
    keep.keepOldFiles = true;
    const OrderPlan kept = MakeOrderPlan(keep);
    EXPECT_TRUE(kept.deletions.empty());
    EXPECT_TRUE(kept.replaced.empty());
    EXPECT_EQ(NextStage(kTransferFirst, stVerifyInstall, true), stComplete);
    EXPECT_EQ(NextStage(kTransferFirst, stVerifyInstall, false), stDeleteFiles);
    EXPECT_EQ(NextStage(kDeleteFirst, stFlashCheck, true), stTransfer);
}

}  // namespace
