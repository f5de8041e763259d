// The check after the restart, over telnet and over the serial console: the router awaited
// until it takes a login again, what runs then read and compared with the package, and in
// transfer-first the old files deleted only once the new release was seen running. A router
// that comes back on its old release, or never, ends the run as a failure with every old file
// still on the flash.

#include <gtest/gtest.h>

#include "SequenceHarness.h"
#include "platform/text/Text.h"

using namespace seqtest;

namespace {

const char* const kDone = "バージョンアップが完了しました。";

// Old release, patch and help on the flash and preferred; room for the package beside them.
// Back twenty seconds after the restart, so that the first tries find it away.
const char* const kOldRouter =
    "[router]\nproduct = VX500\nrelease = 2.3.0\npatch = 01\nrestart_time = 20\n"
    "[flash]\nfiles = old.rez:2345678, old-01.paz:40000, old.hlp:5000\nfree = 16000000\n"
    "compaction = 120\ncompaction_run = 30\n"
    "[install]\ncurrent_release = old.rez\ncurrent_patch = old-01.paz\n"
    "preferred_release = old.rez\npreferred_patch = old-01.paz\n";
const std::vector<std::string> kOldFiles = {"old.hlp", "old-01.paz", "old.rez"};
const std::vector<std::string> kNewFiles = {"vx5-240.rez", "vx5-240-01.paz", "vx5.hlp"};

// A firmware file whose first line names what it is, as the router reads it when it boots.
std::string Image(const std::string& firstLine, std::size_t n) {
    std::string s = firstLine + "\n";
    while (s.size() < n) s += static_cast<char>((s.size() * 131) & 0xFF);
    return s.substr(0, n);
}

void Package(Harness& h) {
    h.plan.version = "2.4.0";
    h.plan.patchLevel = "1";
    h.plan.releaseFile = "vx5-240.rez";
    h.plan.releaseFileSize = "6144";
    h.package.Write("vx5-240.rez", Image("TEST RELEASE IMAGE VX500 2.4.0", 6144));
    h.plan.patchFile = "vx5-240-01.paz";
    h.plan.patchFileSize = "2304";
    h.package.Write("vx5-240-01.paz", Image("TEST PATCH VX500 2.4.0 pl.01", 2304));
    h.plan.helpFile = "vx5.hlp";
    h.plan.helpFileSize = "1000";
    h.package.Write("vx5.hlp", Image("help", 1000));
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The commands after the restart, past the second login's page settings.
std::vector<std::string> AfterRestart(const Harness& h) {
    const std::vector<std::string> all = h.Commands();
    auto it = std::find(all.begin(), all.end(), "restart reb");
    std::vector<std::string> r;
    if (it != all.end())
        for (++it; it != all.end(); ++it)
            if (*it != "set port page=0" && *it != "set asyn page=0") r.push_back(*it);
    return r;
}

std::vector<std::string> Deletions(const std::vector<std::string>& commands) {
    std::vector<std::string> r;
    for (const auto& c : commands)
        if (StartsWith(c, "del file=")) r.push_back(c.substr(9));
    return r;
}

bool OnFlash(const Harness& h, const std::string& name) { return h.router.FlashFiles().Find(name) != nullptr; }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct RestartCase {
    const char* name;
    std::string faults;
    OrderChoice order;
    int waitSeconds;
    // What should come of it: the box that ends the run (title), or kDone.
    const char* lastBoxTitle;
    const char* lastBoxText;
    bool back;
    bool matched;
    // Deleted after the restart, in order; empty when none may be.
    std::vector<std::string> deletedAfter;
};

const RestartCase kCases[] = {
    {"NewReleaseRunsTransferFirst", "", OrderChoice::TransferFirst, 600, "情報", kDone, true, true, kOldFiles},
    {"NewReleaseRunsDeleteFirst", "", OrderChoice::DeleteFirst, 600, "情報", kDone, true, true, {}},
    {"OldReleaseRuns", "restart_boots_old = yes\n", OrderChoice::TransferFirst, 600, "バージョンチェック",
     "再起動後の対象機器で、インストールしたファームウエアが\r\n動作していません。対象機器の状態を確認して下さい。",
     true, false, {}},
    {"NeverBack", "restart_gone = yes\n", OrderChoice::TransferFirst, 90, "応答エラー",
     "再起動後の対象機器に接続できませんでした。\r\n対象機器の状態を確認したのち、再度アプリケーションを実行して下さい。",
     false, false, {}},
};

void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class RestartCheck : public testing::TestWithParam<std::tuple<Path, RestartCase>> {
protected:
    void SetUp() override {
        if (std::get<0>(GetParam()) == Path::Serial && !PtyConsole::kAvailable) GTEST_SKIP() << PtyConsole::kUnavailable;
    }
};

TEST_P(RestartCheck, WhatRunsAfterTheRestartDecides) {
    const auto& [path, c] = GetParam();
    Harness h(path, std::string(kOldRouter) + (c.faults.empty() ? "" : "[faults]\n" + c.faults));
    Package(h);
    h.status.SetOrderChoice(c.order);
    h.status.SetRestartCheck({true, true, c.waitSeconds});
    h.op.Answer(MsgResult::Yes);  // restart now
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.RunUntilState(stRestartWait));
    EXPECT_TRUE(h.status.AwaitingRouter());
    EXPECT_FALSE(h.status.bExitEnabled());
    const std::int64_t restartAt = h.ReceivedAt("restart reb");
    ASSERT_GE(restartAt, 0);
    // Nothing has been deleted yet in transfer-first: the check comes first.
    if (c.order == OrderChoice::TransferFirst) {
        for (const auto& old : kOldFiles) EXPECT_TRUE(OnFlash(h, old)) << old;
    }

    EXPECT_EQ(h.LogInAfterRestart(), c.back);
    ASSERT_TRUE(h.Run());
    ASSERT_FALSE(h.op.Boxes().empty());
    EXPECT_EQ(h.op.Boxes().back().caption, c.lastBoxTitle);
    EXPECT_EQ(h.op.Boxes().back().text, c.lastBoxText);
    EXPECT_EQ(h.main.errorExit, !c.matched);
    const RestartCheckResult& r = h.status.AfterRestart();
    EXPECT_TRUE(r.awaited);
    EXPECT_EQ(r.back, c.back);
    EXPECT_EQ(r.matched, c.matched);
    EXPECT_EQ(r.completed, c.matched);
    // The router was away twenty seconds: the first tries found it away, and their failures
    // ended nothing.
    EXPECT_GE(h.loginTries, 2);

    const std::vector<std::string> after = AfterRestart(h);
    EXPECT_EQ(Deletions(after), c.deletedAfter);
    const std::string& log = h.status.StatusTextView();
    if (c.back) {
        // The same stages read the router again; nothing of the install is repeated.
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.front(), "sh file=*.rsc");
        EXPECT_NE(std::find(after.begin(), after.end(), "sh sys"), after.end());
        for (const auto& cmd : after) EXPECT_FALSE(StartsWith(cmd, "load ") || StartsWith(cmd, "set inst")) << cmd;
        EXPECT_EQ(std::count(after.begin(), after.end(), "restart reb"), 0);
        EXPECT_EQ(r.release, c.matched ? "2.4.0" : "2.3.0");
        EXPECT_EQ(r.patch, "01");
        EXPECT_TRUE(Has(log, "## After the restart: release " + r.release + ", patch 01 runs (the package's: 2.4.0, patch 1)"))
            << log;
    } else {
        EXPECT_TRUE(after.empty());
        // The wait is counted from the restart command and ends with its bound.
        EXPECT_GE(h.loop.Now() - restartAt, c.waitSeconds * 1000LL);
        EXPECT_LT(h.loop.Now() - restartAt, c.waitSeconds * 1000LL + 60000);
        EXPECT_TRUE(Has(log, "## After the restart: the router did not come back within 90 s")) << log;
    }

    if (c.order == OrderChoice::TransferFirst) {
        EXPECT_EQ(r.deferred, kOldFiles);
        EXPECT_EQ(r.deferredDeleted, c.matched);
        for (const auto& old : kOldFiles) EXPECT_EQ(OnFlash(h, old), !c.matched) << old;
        if (c.matched) {
            EXPECT_EQ(std::count(after.begin(), after.end(), "act flash comp"), 1);
            EXPECT_TRUE(Has(log, "## The old files were deleted after the check: old.hlp, old-01.paz, old.rez")) << log;
        } else {
            EXPECT_TRUE(Has(log, "## The old files stay on the flash: old.hlp, old-01.paz, old.rez")) << log;
            EXPECT_FALSE(h.main.debugLog.empty());
        }
    } else {
        // Delete-first has deleted them before anything was sent; the check is all that follows.
        EXPECT_TRUE(r.deferred.empty());
        for (const auto& old : kOldFiles) EXPECT_FALSE(OnFlash(h, old)) << old;
    }
    for (const auto& now : kNewFiles) EXPECT_TRUE(OnFlash(h, now)) << now;
}

INSTANTIATE_TEST_SUITE_P(Paths, RestartCheck, testing::Combine(testing::Values(Path::Telnet, Path::Serial),
                                                               testing::ValuesIn(kCases)),
                         [](const testing::TestParamInfo<RestartCheck::ParamType>& i) {
                             return std::string(PathName(std::get<0>(i.param))) + "_" + std::get<1>(i.param).name;
                         });

// Without the check (the window programs) the run ends once the restart command went out,
// and transfer-first deletes the old files before the restart question as it always did.
TEST(RestartCheckOff, TheRunEndsAtTheRestartAsInTheWindowPrograms) {
    Harness h(Path::Telnet, kOldRouter);
    Package(h);
    h.status.SetOrderChoice(OrderChoice::TransferFirst);
    h.op.Answer(MsgResult::Yes);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(h.op.Boxes().back().text, kDone);
    EXPECT_FALSE(h.status.AfterRestart().awaited);
    EXPECT_TRUE(AfterRestart(h).empty());
    EXPECT_EQ(Deletions(h.Commands()), kOldFiles);
    EXPECT_EQ(h.Commands().back(), "restart reb");
}

}  // namespace
