// The system check against "sh sys" replies of forms the simulated router does not print: a
// firmware whose reply has neither a security mode line nor "SysContact".

#include <gtest/gtest.h>

#include <map>

#include "platform/loop/VirtualLoop.h"
#include "PlanStandIn.h"
#include "platform/ui/ScriptedOperator.h"
#include "sequence/uStatusDlg.h"

namespace {

// A router that answers at once: each reply is routed as the console channel routes text in
// the first stage's states (into ResultText, the snapshot following).
class CannedRouter : public DeviceChannel {
public:
    void SetHost(ChannelHost* host) override { host_ = host; }
    void SendToDevice(const std::string& text) override {
        sent.push_back(text);
        auto it = replies.find(text);
        const std::string r = it != replies.end() ? it->second : text + "\r\nManager > ";
        if (!host_) return;
        host_->Transcript() += r;
        host_->ResultText() += r;
        host_->ReplySnapshot() = host_->ResultText();
    }
    void CloseDeviceChannel() override {}
    bool TelnetConnected() const override { return true; }
    bool SerialOpen() const override { return false; }

    std::map<std::string, std::string> replies;
    std::vector<std::string> sent;

private:
    ChannelHost* host_ = nullptr;
};

struct Main : MainWindowLink {
    void SetErrorExit() override { errorExit = true; }
    bool ErrorExit() const override { return errorExit; }
    bool CloseRefused() const override { return false; }
    void CloseMainWindow() override {}
    bool errorExit = false;
};

// An old firmware's system reply: no "SysContact", no security mode line.
const char* const kOldSystemReply =
    "sh sys\r\n"
    "\r\n"
    "System Status                                   Time 10:21:33 Date 14-Mar-2003.\r\n"
    "\r\n"
    "Board       ID  Bay Board Name                      Rev   Serial number\r\n"
    "Base       291      VX500                             M2-1  61802742\r\n"
    "Memory -  DRAM : 16384 kB   FLASH : 16384 kB\r\n"
    "SysDescription\r\n"
    "VX500 Router software version 2.3.0-00 14-Mar-2003\r\n"
    "Software Version: 2.3.0-00 14-Mar-2003\r\n"
    "Release Version : 2.3.0-00 14-Mar-2003\r\n";

struct Rig {
    VirtualLoop loop;
    ScriptedOperator op{&loop};
    CannedRouter router;
    seqtest::Plan plan;
    Main main;
    TStatusDlg status{loop, op, op, router, plan, main};

    explicit Rig(const std::string& systemReply) {
        for (const char* l : {"sh file=*.rsc\r\n", "sh file=*.hlp\r\n", "sh file=*.paz\r\n", "sh file=*.rez\r\n"})
            router.replies[l] = std::string(l) + "\r\nNo files found.\r\n\r\nManager > ";
        router.replies["sh sys\r\n"] = systemReply;
        status.Show();
        status.StartTimer1();
    }
};

TEST(SystemCheck, AWholeReplyWithoutSecurityLineOrSysContactIsNoSecurityMode) {
    Rig r(std::string(kOldSystemReply) + "\r\nManager > ");
    ASSERT_TRUE(r.loop.RunUntilFor([&] { return r.status.Ctx.InstState == stFileCheck; }, 60000));
    EXPECT_EQ(r.status.Ctx.SysInfoPass, 1);
    EXPECT_EQ(r.status.Ctx.RouterModel, "VX500");
    EXPECT_EQ(r.status.Ctx.RouterVersion, "2.3.0");
    EXPECT_TRUE(r.op.Boxes().empty());
    EXPECT_EQ(r.router.sent.back(), "sh sys\r\n");
}

TEST(SystemCheck, AReplyThatNeverCompletesEndsAfterTheLimit) {
    Rig r(kOldSystemReply);  // the prompt never comes back
    ASSERT_TRUE(r.loop.RunUntilFor([&] { return !r.op.Boxes().empty(); }, 10 * 60000));
    EXPECT_EQ(r.status.Ctx.InstState, stSystemCheck);
    EXPECT_EQ(r.status.Ctx.SysInfoPass, 0);
    EXPECT_EQ(r.op.Boxes()[0].caption, "応答エラー");
    EXPECT_TRUE(r.main.errorExit);
    EXPECT_NE(r.status.StatusText().find("## Command      = sh sys"), std::string::npos);
}

}  // namespace
