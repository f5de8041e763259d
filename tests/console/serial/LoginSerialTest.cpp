// The login window over the serial path in virtual time. The port is a pseudo-terminal, so the
// serial component really opens it and its send thread puts the lines on it; the router's
// answer is handed to the channel as the port would hand it over.

#include <gtest/gtest.h>

#include "PtyPair.h"
#include "StandIns.h"
#include "console/uLoginDlg.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/ui/ScriptedOperator.h"

namespace {

const std::string kPageOff = "set port page=0\r\nset asyn page=0\r\n";

struct SerialLogin {
    PtyPair pty;
    VirtualLoop loop;
    ScriptedOperator op{&loop};
    StandInHost host;
    StandInChoice choice;
    ConsoleChannel channel{loop, op};
    TLoginDlg dlg{loop, op, op, channel};

    SerialLogin() {
        choice.path = 1;
        channel.SetHost(&host);
        channel.SetConnectionChoice(&choice);
        channel.MyComm.SetMyCommName(pty.SlavePath());
        dlg.SetConnectionChoice(&choice);
        dlg.SetLoginHost(&host);
        host.onShow = [this] { dlg.Hide(); };
        dlg.SetLoginActive(true);
        dlg.Show();
    }
    void Ok(const std::string& user, const std::string& password) {
        dlg.SettxtUserName(user);
        dlg.SettxtUserPass(password);
        loop.Invoke([&] { dlg.bOKClick(); });
    }
    void Router(const std::string& text) { channel.MyCommReceive(channel.MyComm, text.c_str(), text.size()); }
};

struct Outcome {
    const char* transcript;
    const char* caption;
    const char* text;
    bool stays;
    bool whole;  // ends in a prompt: judged at the fifth tick, else once the wait for more is over
};

TEST(LoginDlgSerial, TheLastPromptDecidesAfterFiveIntervalsOf1500Ms) {
    const Outcome cases[] = {
        {"\r\nLogin incorrect\r\n\r\nlogin: ", "ログインエラー", TLoginDlg::kMessage4, true, true},
        {"\r\nManager > ", "", "", false, true},
        {"\r\nlogin:", "通信エラー", TLoginDlg::kMessage1, false, false},  // message 1 on this path
        {"\r\nThis device is locked\r\n\r\nlogin: ", "ログインエラー", TLoginDlg::kMessage3, false, true},
        {"", "通信エラー", TLoginDlg::kMessage1, false, false},
    };
    // The first tick at least kAnswerWaitMs after the fifth.
    const int waitTicks = (TLoginDlg::kAnswerWaitMs + 1499) / 1500;
    for (const Outcome& c : cases) {
        SCOPED_TRACE(c.transcript);
        SerialLogin t;
        t.Ok("manager", "friend");
        ASSERT_TRUE(t.channel.SerialOpen());
        EXPECT_EQ(t.dlg.Timer1.Interval(), 1500);
        EXPECT_EQ(t.dlg.LoginScript(), "\r\rlog\r\n\r\nmanager\r\nfriend\r\n");
        // One line per tick: the cursor after each.
        const int cursors[] = {8, 10, 19, 27};
        for (int i = 0; i < 4; ++i) {
            t.loop.RunFor(1499);
            EXPECT_EQ(t.dlg.LoginCursor(), i == 0 ? 1 : cursors[i - 1]) << i;
            t.loop.RunFor(1);
            EXPECT_EQ(t.dlg.LoginCursor(), cursors[i]) << i;
        }
        // Read before the judgement: closing the port drops what the far end has not taken.
        const std::string script = "\r\n\r\rlog\r\n\r\nmanager\r\nfriend\r\n";
        EXPECT_EQ(t.pty.Receive(script.size(), 2000), script) << "CR LF at once, then the script";
        t.Router(c.transcript);
        t.loop.RunFor(1499);
        EXPECT_TRUE(t.op.Boxes().empty());
        EXPECT_EQ(t.host.statusShown, 0);
        t.loop.RunFor(1);
        if (!c.whole) {
            t.loop.RunFor(waitTicks * 1500 - 1);
            EXPECT_TRUE(t.op.Boxes().empty());
            EXPECT_TRUE(t.dlg.Timer1.Enabled());
            t.loop.RunFor(1);
        }

        const bool success = std::string(c.caption).empty();
        if (success) {
            EXPECT_EQ(t.pty.Receive(kPageOff.size(), 2000), kPageOff);
            // The status window takes over once both page settings are answered.
            EXPECT_EQ(t.host.statusShown, 0);
            t.Router("set port page=0\r\n\r\nManager > set asyn page=0\r\n\r\nManager > ");
            EXPECT_FALSE(t.dlg.Timer1.Enabled());
            EXPECT_TRUE(t.op.Boxes().empty());
            EXPECT_EQ(t.host.statusShown, 1);
            EXPECT_EQ(t.host.timer1Starts, 1);
            EXPECT_TRUE(t.channel.SerialOpen());
            continue;
        }
        EXPECT_FALSE(t.dlg.Timer1.Enabled());
        ASSERT_EQ(t.op.Boxes().size(), 1u);
        EXPECT_EQ(t.op.Boxes()[0].caption, c.caption);
        EXPECT_EQ(t.op.Boxes()[0].text, c.text);
        EXPECT_FALSE(t.channel.SerialOpen()) << "closed by the clean-up";
        EXPECT_EQ(t.dlg.Visible(), c.stays);
    }
}

}  // namespace
