// The install orders against router scenarios, over telnet and over the serial console:
// transfer-first keeps every old file and the old preference until the new ones are on the
// flash and preferred, whatever fails before; a flash too small for both sets of files makes
// auto take the old order and transfer-first refuse untouched; the read-only check sends no
// command that changes the router and reports what the install then does.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "SequenceHarness.h"
#include "platform/text/Text.h"

using namespace seqtest;

namespace {

const char* const kDone = "バージョンアップが完了しました。";
const char* const kRoomShortText =
    "Flashの空き容量が足りないため、古いファームウェアファイルを残したまま\r\n"
    "新しいファイルを転送することができません。\r\n"
    "対象機器は変更していません。";

// Old release, patch and help on the flash, the old release and patch preferred. The package
// brings 6144 + 2304 + 1000 bytes; with its 64 KiB margin that needs 74984 bytes of room.
const char* const kOldRouter =
    "[router]\nproduct = VX500\nrelease = 2.3.0\npatch = 01\n"
    "[flash]\nfiles = old.rez:2345678, old-01.paz:40000, old.hlp:5000\ncompaction = 120\ncompaction_run = 30\n"
    "[install]\ncurrent_release = old.rez\ncurrent_patch = old-01.paz\n"
    "preferred_release = old.rez\npreferred_patch = old-01.paz\n";
const char* const kRoomy = "free = 16000000\n";
const char* const kSmall = "free = 70000\n";
const std::vector<std::string> kOldFiles = {"old.rez", "old-01.paz", "old.hlp"};

std::string Router(const char* free, const std::string& faults = "") {
    std::string s = kOldRouter;
    s.insert(s.find("compaction ="), free);
    return faults.empty() ? s : s + "[faults]\n" + faults;
}

std::string Bytes(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 9)) & 0xFF);
    return s;
}

void Package(Harness& h) {
    h.plan.releaseFile = "vx5-240.rez";
    h.plan.releaseFileSize = "6144";
    h.package.Write("vx5-240.rez", Bytes(6144, 1));
    h.plan.patchFile = "vx5-240-01.paz";
    h.plan.patchFileSize = "2304";
    h.package.Write("vx5-240-01.paz", Bytes(2304, 2));
    h.plan.helpFile = "vx5.hlp";
    h.plan.helpFileSize = "1000";
    h.package.Write("vx5.hlp", Bytes(1000, 3));
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Commands that change the router (the login's page settings come before Commands()).
bool Changing(const std::string& line) {
    const std::string l = text::LowerCase(line);
    for (const char* verb : {"del", "load", "set", "act", "restart", "purge", "create", "rename", "reset"})
        if (l == verb || StartsWith(l, (std::string(verb) + " ").c_str())) return true;
    return false;
}

std::vector<std::string> ChangingCommands(const Harness& h) {
    std::vector<std::string> r;
    for (const auto& c : h.Commands())
        if (Changing(c)) r.push_back(c);
    return r;
}

int IndexOf(const std::vector<std::string>& v, const std::function<bool(const std::string&)>& match, bool last) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(v.size()); ++i)
        if (match(v[i])) {
            found = i;
            if (!last) break;
        }
    return found;
}

bool OnFlash(const Harness& h, const std::string& name) { return h.router.FlashFiles().Find(name) != nullptr; }

class OrderPaths : public testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        if (GetParam() == Path::Serial && !PtyConsole::kAvailable) GTEST_SKIP() << PtyConsole::kUnavailable;
    }
};

std::string PathParamName(const testing::TestParamInfo<Path>& i) { return PathName(i.param); }

// ---- transfer-first: every file sent and verified, the preference set and read back, then
// the old files deleted and the flash compacted once

TEST_P(OrderPaths, TransferFirstDeletesOnlyOnceTheNewReleaseIsPreferred) {
    Harness h(GetParam(), Router(kRoomy));
    Package(h);
    h.status.SetOrderChoice(OrderChoice::Auto);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    ASSERT_FALSE(h.op.Boxes().empty());
    EXPECT_EQ(h.op.Boxes().back().text, kDone);
    EXPECT_FALSE(h.main.errorExit);

    const std::vector<std::string> changing = ChangingCommands(h);
    const std::vector<std::string> expected = {
        "load file=vx5-240.rez server=127.0.0.1 dest=flash", "load file=vx5-240-01.paz server=127.0.0.1 dest=flash",
        "load file=vx5.hlp server=127.0.0.1 dest=flash",
        "set inst=pref rel=vx5-240.rez pat=vx5-240-01.paz", "del file=old.hlp",
        "del file=old-01.paz",                               "del file=old.rez",
        "act flash comp",                                    "restart reb"};
    EXPECT_EQ(changing, expected);
    // The preference was read back before the first deletion.
    const std::vector<std::string> all = h.Commands();
    EXPECT_LT(IndexOf(all, [](auto& c) { return c == "sh inst"; }, true),
              IndexOf(all, [](auto& c) { return StartsWith(c, "del file="); }, false));
    for (const auto& old : kOldFiles) EXPECT_FALSE(OnFlash(h, old)) << old;
    for (const char* now : {"vx5-240.rez", "vx5-240-01.paz", "vx5.hlp"}) EXPECT_TRUE(OnFlash(h, now)) << now;
    EXPECT_EQ(h.router.Compactions(), 1);
    EXPECT_EQ(h.status.Order().order, &kTransferFirst);
    EXPECT_NE(h.status.StatusTextView().find("## Install order: transfer-first (auto: free flash 16000000 bytes holds the "
                                    "package's 9448 bytes plus a margin of 65536 bytes)"),
              std::string::npos)
        << h.status.StatusTextView();
    EXPECT_TRUE(h.status.ImageVisible(5));
}

// ---- a failure anywhere before the deletions leaves the old release as it was

struct FailureCase {
    const char* name;
    std::string faults;
    std::vector<MsgResult> answers;
};

class TransferFirstFailures : public testing::TestWithParam<std::tuple<FailureCase, Path>> {
protected:
    void SetUp() override {
        if (std::get<1>(GetParam()) == Path::Serial && !PtyConsole::kAvailable)
            GTEST_SKIP() << PtyConsole::kUnavailable;
    }
};

TEST_P(TransferFirstFailures, LeaveEveryOldFileAndTheOldPreference) {
    const FailureCase& c = std::get<0>(GetParam());
    Harness h(std::get<1>(GetParam()), Router(kRoomy, c.faults));
    Package(h);
    for (MsgResult a : c.answers) h.op.Answer(a);
    h.status.SetOrderChoice(OrderChoice::TransferFirst);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    EXPECT_TRUE(h.main.errorExit || h.main.closeRefused || !h.status.Visible());
    for (const auto& old : kOldFiles) EXPECT_TRUE(OnFlash(h, old)) << old;
    EXPECT_EQ(h.router.Install().preferredRelease, "old.rez");
    EXPECT_EQ(h.router.Install().preferredPatch, "old-01.paz");
    for (const auto& cmd : h.Commands()) {
        EXPECT_FALSE(StartsWith(cmd, "del file=old")) << cmd;
        EXPECT_NE(cmd, "restart reb");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Routers, TransferFirstFailures,
    testing::Combine(
        testing::Values(FailureCase{"Release", "load_error = failed\nload_error_file = vx5-240.rez\n", {}},
                        FailureCase{"Patch", "load_error = failed\nload_error_file = vx5-240-01.paz\n", {}},
                        FailureCase{"Help", "load_error = failed\nload_error_file = vx5.hlp\n", {}},
                        // A size that never matches: question R answered No.
                        FailureCase{"HelpNeverListedRight", "size_offset = 7\nsize_offset_count = 0\n",
                                    {MsgResult::No}},
                        // The router drops the line in the middle of the patch file's transfer.
                        FailureCase{"ConnectionLost", "drop_in_transfer = 2\n", {MsgResult::OK}},
                        // The preference never shows: question V answered No.
                        FailureCase{"PreferenceNotShown", "pref_not_shown = yes\n", {MsgResult::No}}),
        testing::Values(Path::Telnet, Path::Serial)),
    [](const testing::TestParamInfo<std::tuple<FailureCase, Path>>& i) {
        return std::string(std::get<0>(i.param).name) + "_" + PathName(std::get<1>(i.param));
    });

// A package file already on the flash is deleted right before its own transfer; a later
// failure still leaves the other old files.
TEST_P(OrderPaths, TransferFirstDeletesANamesakeRightBeforeItsOwnTransfer) {
    std::string router = Router(kRoomy, "load_error = failed\nload_error_file = vx5.hlp\n");
    router.replace(router.find("old.hlp:5000"), 12, "VX5.HLP:5000");
    Harness h(GetParam(), router);
    Package(h);
    h.status.SetOrderChoice(OrderChoice::TransferFirst);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    EXPECT_TRUE(h.main.errorExit);
    const std::vector<std::string> changing = ChangingCommands(h);
    const std::vector<std::string> expected = {"load file=vx5-240.rez server=127.0.0.1 dest=flash",
                                               "load file=vx5-240-01.paz server=127.0.0.1 dest=flash",
                                               "del file=vx5.hlp", "act flash comp",
                                               "load file=vx5.hlp server=127.0.0.1 dest=flash"};
    EXPECT_EQ(changing, expected);
    EXPECT_TRUE(OnFlash(h, "old.rez"));
    EXPECT_TRUE(OnFlash(h, "old-01.paz"));
    EXPECT_EQ(h.router.Install().preferredRelease, "old.rez");
}

// ---- a flash too small for both sets of files

TEST_P(OrderPaths, AutoTakesTheOldOrderWhenTheRoomIsShortAndSaysSo) {
    Harness h(GetParam(), Router(kSmall));
    Package(h);
    h.status.SetOrderChoice(OrderChoice::Auto);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(h.op.Boxes().back().text, kDone);
    const std::vector<std::string> changing = ChangingCommands(h);
    ASSERT_FALSE(changing.empty());
    EXPECT_EQ(changing.front(), "del file=old.hlp");
    EXPECT_EQ(h.status.Order().order, &kDeleteFirst);
    EXPECT_NE(h.status.StatusTextView().find("## Install order: delete-first (auto: free flash 70000 bytes is short of the "
                                    "package's 9448 bytes plus a margin of 65536 bytes; the old files go first"),
              std::string::npos)
        << h.status.StatusTextView();
    for (const char* now : {"vx5-240.rez", "vx5-240-01.paz", "vx5.hlp"}) EXPECT_TRUE(OnFlash(h, now)) << now;
}

TEST_P(OrderPaths, TransferFirstRefusesUntouchedWhenTheRoomIsShort) {
    Harness h(GetParam(), Router(kSmall));
    Package(h);
    h.status.SetOrderChoice(OrderChoice::TransferFirst);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    EXPECT_TRUE(h.main.errorExit);
    ASSERT_FALSE(h.op.Boxes().empty());
    EXPECT_EQ(h.op.Boxes().back().caption, "容量チェック");
    EXPECT_EQ(h.op.Boxes().back().text, kRoomShortText);
    EXPECT_EQ(ChangingCommands(h), std::vector<std::string>{});
    for (const auto& old : kOldFiles) EXPECT_TRUE(OnFlash(h, old)) << old;
    EXPECT_TRUE(h.status.Order().refused);
}

INSTANTIATE_TEST_SUITE_P(Routers, OrderPaths, testing::Values(Path::Telnet, Path::Serial), PathParamName);

// ---- the check: nothing that changes the router, and the plan the install then follows

struct CheckCase {
    const char* name;
    std::string router;
    OrderChoice choice;
    std::function<void(Plan&)> plan;
    bool installable;
    const char* order;                   // the order the plan names
    std::vector<std::string> questions;  // titles of the questions it would ask
};

class Checks : public testing::TestWithParam<std::tuple<CheckCase, Path>> {
protected:
    void SetUp() override {
        if (std::get<1>(GetParam()) == Path::Serial && !PtyConsole::kAvailable)
            GTEST_SKIP() << PtyConsole::kUnavailable;
    }
};

std::vector<std::string> Names(const std::vector<OrderPlan::File>& files) {
    std::vector<std::string> r;
    for (const auto& f : files) r.push_back(f.name);
    return r;
}

TEST_P(Checks, ChangeNothingAndTellWhatTheInstallDoes) {
    const CheckCase& c = std::get<0>(GetParam());
    const Path path = std::get<1>(GetParam());
    InstallCheck check;
    {
        Harness h(path, c.router);
        Package(h);
        if (c.plan) c.plan(h.plan);
        h.status.SetOrderChoice(c.choice, true);
        ASSERT_TRUE(h.Start());
        ASSERT_TRUE(h.Run());
        EXPECT_EQ(ChangingCommands(h), std::vector<std::string>{});
        // No box at all: the questions are told, not asked.
        EXPECT_TRUE(h.op.Boxes().empty()) << h.op.Boxes().front().text;
        check = h.status.Check();
        ASSERT_TRUE(check.done);
        EXPECT_EQ(check.Installable(), c.installable);
        EXPECT_STREQ(check.plan.order->name, c.order);
        std::vector<std::string> titles;
        for (const auto& q : check.questions) titles.push_back(q.title);
        EXPECT_EQ(titles, c.questions);
        for (const auto& f : check.plan.transfers) EXPECT_GT(f.bytes, 0) << f.name;
    }
    if (!c.installable) return;
    // The install on the same router does what the check said: the same files deleted and
    // sent, in the order it named, the same questions asked.
    Harness h(path, c.router);
    Package(h);
    if (c.plan) c.plan(h.plan);
    h.status.SetOrderChoice(c.choice);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(h.op.Boxes().back().text, kDone);
    std::vector<std::string> deleted, loaded, asked;
    for (const auto& cmd : ChangingCommands(h)) {
        if (StartsWith(cmd, "del file=")) deleted.push_back(cmd.substr(9));
        if (StartsWith(cmd, "load file=")) loaded.push_back(cmd.substr(10, cmd.find(" server=") - 10));
    }
    for (const auto& b : h.op.Boxes())
        if (b.buttons == MsgButtons::YesNo && b.caption != "インストール完了") asked.push_back(b.caption);
    EXPECT_EQ(loaded, Names(check.plan.transfers));
    std::vector<std::string> planned = Names(check.plan.deletions);
    std::sort(planned.begin(), planned.end());
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, planned);
    EXPECT_EQ(asked, c.questions);
    const std::vector<std::string> changing = ChangingCommands(h);
    EXPECT_EQ(StartsWith(changing.front(), "load"), std::string(c.order) == "transfer-first") << changing.front();
    EXPECT_EQ(h.status.Order().order, check.plan.order);
    // The free flash the check foresaw is what the router has after the install.
    ASSERT_TRUE(check.plan.freeAfter.has_value());
    EXPECT_EQ(*check.plan.freeAfter, h.router.FlashFiles().Free());
}

const char* const kSameVersion = "バージョンチェック";

INSTANTIATE_TEST_SUITE_P(
    Routers, Checks,
    testing::Combine(
        testing::Values(
            CheckCase{"RoomyAuto", Router(kRoomy), OrderChoice::Auto, nullptr, true, "transfer-first", {}},
            CheckCase{"SmallAuto", Router(kSmall), OrderChoice::Auto, nullptr, true, "delete-first", {}},
            CheckCase{"SmallTransferFirst", Router(kSmall), OrderChoice::TransferFirst, nullptr, false,
                      "transfer-first", {}},
            CheckCase{"RoomyDeleteFirst", Router(kRoomy), OrderChoice::DeleteFirst, nullptr, true, "delete-first", {}},
            // The router runs the package's version at its patch level: question D.
            CheckCase{"SameVersion", Router(kRoomy), OrderChoice::Auto,
                      [](Plan& p) {
                          p.version = "2.3.0";
                          p.patchLevel = "1";
                      },
                      true, "transfer-first", {kSameVersion}},
            // Another model: message B would stop the install before the flash is read.
            CheckCase{"OtherModel", Router(kRoomy), OrderChoice::Auto, [](Plan& p) { p.modelList = "VX900"; },
                      false, "delete-first", {}},
            // A flash that cannot hold the package even without the old files.
            CheckCase{"NoRoomAtAll",
                      "[router]\nproduct = VX500\nrelease = 2.3.0\n[flash]\nfiles = old.rez:100\nfree = 5000\n",
                      OrderChoice::Auto, nullptr, false, "delete-first", {}}),
        testing::Values(Path::Telnet, Path::Serial)),
    [](const testing::TestParamInfo<std::tuple<CheckCase, Path>>& i) {
        return std::string(std::get<0>(i.param).name) + "_" + PathName(std::get<1>(i.param));
    });

}  // namespace
