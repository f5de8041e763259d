// Whole installs against routers that end their lines or use telnet in ways of their own, that
// stay silent long inside a command, or that never stop printing: over telnet and serial, the
// install goes as on a plain router, or ends with the reply message once the bound is reached.

#include <gtest/gtest.h>

#include <ostream>

#include "SequenceHarness.h"

using namespace seqtest;

namespace {

const char* const kDone = "バージョンアップが完了しました。";
const char* const kNoReply =
    "対象機器から必要な応答が得られませんでした。\r\n"
    "ケーブルや接続をお確かめの上、再度アプリケーションを実行して下さい。";

struct FormCase {
    const char* name;
    std::string faults;  // the [faults] keys
    std::string box;     // the run's last box
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class RouterForms : public testing::TestWithParam<std::tuple<FormCase, Path>> {
protected:
    void SetUp() override {
        if (std::get<1>(GetParam()) == Path::Serial && !PtyConsole::kAvailable) GTEST_SKIP() << PtyConsole::kUnavailable;
    }
};

TEST_P(RouterForms, InstallAsOnAPlainRouter) {
    const FormCase& c = std::get<0>(GetParam());
    const Path path = std::get<1>(GetParam());
    Harness h(path,
              "[router]\nproduct = VX500\nrelease = 2.3.0\n[flash]\nfiles = old.rez:100, old.hlp:20, cfg.rsc:5\n"
              "[faults]\n" + c.faults);
    h.plan.releaseFile = "vx5-240.rez";
    h.plan.releaseFileSize = "4096";
    h.package.Write("vx5-240.rez", std::string(4096, 'r'));
    h.plan.helpFile = "vx5-240.hlp";
    h.plan.helpFileSize = "300";
    h.package.Write("vx5-240.hlp", std::string(300, 'h'));
    h.op.Answer(MsgResult::Yes);  // restart now
    ASSERT_TRUE(h.Start()) << h.login.state;
    const std::int64_t started = h.loop.Now();
    ASSERT_TRUE(h.Run());
    ASSERT_FALSE(h.op.Boxes().empty());
    EXPECT_EQ(h.op.Boxes().back().text, c.box);
    // No command reached the router while it was still busy with the one before.
    EXPECT_EQ(h.router.TypedWhileBusy(), 0);
    if (c.box == kDone) {
        EXPECT_EQ(h.op.Boxes().size(), 2u) << "no question but the restart, no box of a misread model";
        for (const char* old : {"old.rez", "old.hlp"}) EXPECT_EQ(h.router.FlashFiles().Find(old), nullptr) << old;
        for (const char* file : {"vx5-240.rez", "vx5-240.hlp"})
            EXPECT_NE(h.router.FlashFiles().Find(file), nullptr) << file;
    } else {
        // However much the router printed, the wait ended at the bound.
        EXPECT_LE(h.loop.Now() - started,
                  TStatusDlg::kReplyBoundLimits * TStatusDlg::kReplyLimitMs + 10 * TStatusDlg::kStepSerialMs);
        EXPECT_NE(h.status.Transcript().find("## Waited       = 600 s"), std::string::npos);
    }
    if (c.faults.find("telnet_options") != std::string::npos && path == Path::Telnet) {
        // Will echo, will suppress go-ahead, do terminal type: each refused.
        EXPECT_EQ(h.router.TelnetAnswers(), std::string("\xFF\xFE\x01\xFF\xFE\x03\xFF\xFC\x18"));
        EXPECT_NE(h.status.Transcript().find("Manager > \xFF\xF9"), std::string::npos) << "kept in the transcript";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Routers, RouterForms,
    testing::Combine(
        testing::Values(
            // CR CR LF line ends, the output cut at random places (the model is read by its line)
            FormCase{"CrCrLf", "line_ends = crcrlf\nchunks = yes\nseed = 5\n", kDone},
            FormCase{"LoneLf", "line_ends = lf\nchunks = yes\nseed = 5\n", kDone},
            FormCase{"TelnetOptionsAndGoAhead", "telnet_options = yes\ntelnet_go_ahead = yes\nchunks = yes\n", kDone},
            // every deletion silent for 15 s after its echo, the last one too
            FormCase{"SilentDeletions", "busy_at = del file\nbusy_ms = 15000\n", kDone},
            FormCase{"EndlessOutput", "endless_at = sh file=*.rez\n", kNoReply}),
        testing::Values(Path::Telnet, Path::Serial)),
    [](const testing::TestParamInfo<std::tuple<FormCase, Path>>& i) {
        return std::string(std::get<0>(i.param).name) + "_" + PathName(std::get<1>(i.param));
    });

}  // namespace
