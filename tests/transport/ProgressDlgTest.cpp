#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#ifdef __linux__
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "../NetQuirks.h"
#include "TFTPFixture.h"
#include "platform/files/Folders.h"
#include "platform/ui/ScriptedOperator.h"
#include "transport/uProgressDlg.h"

using namespace tftptest;
using Strings = std::vector<std::string>;

namespace {

// Stands in for the install status window; logs what the transfer window asks of it.
class StatusStandIn : public TransferWindowHost {
public:
    std::string folder;
    std::string current;
    std::string router;
    Strings* log = nullptr;
    // While this is null, CloseStatusDlg is logged plainly, with no check of the transfer window.
    const TProgressDlg* transferWindow = nullptr;
    std::string PackageFolder() const override { return folder; }
    std::string CurrentFile() const override { return current; }
    std::string RouterAddress() const override { return router; }
    void StopTimer3() override { log->push_back("StopTimer3"); }
    void EnableExit() override { log->push_back("EnableExit"); }
    void CloseStatusDlg() override {
        // The transfer window (and its server) must be gone before the status window closes.
        const bool up = transferWindow && (transferWindow->Visible() || transferWindow->TFTPsrv1.Active());
        log->push_back(up ? "CloseStatusDlg with the transfer window up" : "CloseStatusDlg");
    }
};

class ProgressDlgTest : public TFTPTest {
protected:
    void SetUp() override {
        TFTPTest::SetUp();
        host.folder = dir_.string() + "/";
        host.log = &calls;
        host.transferWindow = &dlg;
        // Boxes are logged beside the host's calls, which lets a test see StopTimer3 come before
        // the box and EnableExit after it.
        op.OnBox = [this](const RecordedBox& b) { calls.push_back("box " + b.caption); };
        dlg.SetHost(&host);
        // Port 0 lets the system pick a free port, so these tests need neither port 69 nor the
        // privilege for it.
        dlg.TFTPsrv1.SetPort(0);
        dlg.TFTPsrv1.SetBindAddress("127.0.0.1");
    }
    // The name goes to the host and to the window alike. The address is read after Show, since the
    // port chosen for 0 does not exist before.
    void ShowFor(const std::string& file) {
        host.current = file;
        dlg.SetFileName(file);
        dlg.Show();
        client.server = dlg.TFTPsrv1.LocalAddress();
    }

    ScriptedOperator op{&loop};
    StatusStandIn host;
    Strings calls;
    // Declared last and so destroyed first, while the operator, host and call list it can still
    // reach are alive.
    TProgressDlg dlg{loop, op, op};
};

}  // namespace

TEST_F(ProgressDlgTest, ShowingStartsTheServerAndTheBarFollowsTheBytesSent) {
    // 1000 bytes travel as blocks of 512 and 488, 0 bytes as a single empty block. The second pass
    // also shows that a closed window can be used again.
    for (std::size_t size : {std::size_t(1000), std::size_t(0)}) {
        SCOPED_TRACE(size);
        calls.clear();
        client.content.clear();
        Write("fw.rez", Pattern(size));
        ShowFor("fw.rez");
        EXPECT_EQ(dlg.Caption(), "ﾌｧｲﾙの送信中");
        EXPECT_EQ(dlg.Label1(), "現在 fw.rez を転送中です。");
        EXPECT_EQ(dlg.TFTPsrv1.RootPath(), host.folder);
        EXPECT_TRUE(dlg.TFTPsrv1.Active());
        EXPECT_TRUE(dlg.Animate1Active());
        EXPECT_EQ(op.GetCursor(), Cursor::HourGlass);
        EXPECT_EQ(dlg.ProgressMin(), 0);
        EXPECT_EQ(dlg.ProgressMax(), static_cast<std::int64_t>(size));
        EXPECT_EQ(dlg.ProgressPosition(), 0);

        client.autoAck = true;
        // Asked for in upper case although the file was written in lower case; the bytes must come
        // all the same.
        client.Send(Rrq("FW.REZ"), client.server);
        Settle(1000);
        EXPECT_EQ(client.content.size(), size);
        EXPECT_EQ(dlg.ProgressPosition(), static_cast<std::int64_t>(size));
        EXPECT_TRUE(dlg.Visible()) << "the install sequence decides when the transfer is over";

        EXPECT_TRUE(dlg.Close());
        EXPECT_FALSE(dlg.Visible());
        EXPECT_FALSE(dlg.TFTPsrv1.Active());
        EXPECT_FALSE(dlg.Animate1Active());
        EXPECT_EQ(op.GetCursor(), Cursor::Default);
        // Closing after a good transfer is silent: the host is neither told to stop its timer nor
        // to enable the exit.
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(op.Boxes().empty());
    }
}

TEST_F(ProgressDlgTest, AFileTheLookupCannotFindLeavesTheBarEmpty) {
    host.folder = dir_.string();  // without its separator: one is added
    ShowFor("missing.rez");
    EXPECT_EQ(dlg.TFTPsrv1.RootPath(), dir_.string() + static_cast<char>(std::filesystem::path::preferred_separator));
    // With no file there is no size to use as the range, so the bar runs to 100 and stays at 0.
    EXPECT_EQ(dlg.ProgressMax(), 100);
    EXPECT_EQ(dlg.ProgressPosition(), 0);
}

TEST_F(ProgressDlgTest, WithoutAPackageFolderNothingIsServed) {
    // An empty folder must never become the root of the file system.
    host.folder.clear();
    ShowFor("fw.rez");
    EXPECT_FALSE(dlg.TFTPsrv1.Active());
    // The window stays up without a server or a box, so whoever showed it has to close it.
    EXPECT_TRUE(dlg.Visible());
    EXPECT_TRUE(dlg.Close());
    EXPECT_TRUE(op.Boxes().empty());
}

TEST_F(ProgressDlgTest, ATimeoutReportsAndClosesBothWindows) {
    Write("fw.rez", Pattern(3000));
    ShowFor("fw.rez");
    // autoAck is off, so the first block is never acknowledged and the server keeps repeating it
    // until it gives up.
    client.Send(Rrq("fw.rez"), client.server);
    Settle(60000);
    EXPECT_EQ(calls, (Strings{"StopTimer3", "box 転送エラー", "EnableExit", "CloseStatusDlg"}));
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text, "TFTP 通信がタイムアウトしました。");
    EXPECT_EQ(op.Boxes()[0].icon, MsgIcon::Error);
    EXPECT_EQ(op.Boxes()[0].buttons, MsgButtons::OK);
    // Five waits of 10 s: the block goes out at 0, again at 10, 20, 30 and 40 s, and the transfer
    // is given up at 50 s.
    EXPECT_EQ(op.Boxes()[0].shownAt, 50000);
    EXPECT_FALSE(dlg.Visible());
    EXPECT_FALSE(dlg.TFTPsrv1.Active());
    EXPECT_EQ(op.GetCursor(), Cursor::Default);
}

// Zero is the code the server hands to its error event, not the one in the packet: the router's 2
// appears only in the message text.
TEST_F(ProgressDlgTest, AnErrorWithCodeZeroClosesOnlyThisWindow) {
    Write("fw.rez", Pattern(3000));
    ShowFor("fw.rez");
    client.Send(Rrq("fw.rez"), client.server);
    // Lets the first DATA block reach the client, so the error meets a running transfer and
    // `packets` already holds one entry.
    loop.RunFor(10);
    // The operator takes 30 s to read the box; the loop goes on meanwhile.
    op.Answer(MsgResult::OK, 30000);
    client.Send(ErrorPacket(2, "Access violation"), client.server);
    Settle(60000);
    // Unlike a timeout, this leaves the status window open: CloseStatusDlg is missing.
    EXPECT_EQ(calls, (Strings{"StopTimer3", "box エラー", "EnableExit"}));
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text, "File transfer failed with TFTP error 2, Access violation.");
    EXPECT_EQ(op.Boxes()[0].icon, MsgIcon::Error);
    EXPECT_FALSE(dlg.Visible());
    EXPECT_FALSE(dlg.TFTPsrv1.Active());
    // A transfer still alive behind the box would have repeated its block at 10 and 20 s, within
    // the 30 s the box stays open.
    EXPECT_EQ(client.packets.size(), 1u) << "nothing sent while or after the box was open";
}

TEST_F(ProgressDlgTest, AnAddressInUseShowsItsBoxAndLeavesTheWindowForTheSequence) {
    // Holds its port until the test ends, so the window's server cannot bind the same one.
    UdpSocket holder(loop);
    ASSERT_TRUE(holder.Open("127.0.0.1", 0));
    dlg.TFTPsrv1.SetPort(holder.LocalAddress().port);
    ShowFor("fw.rez");
    EXPECT_EQ(calls, (Strings{"StopTimer3", "box エラー", "EnableExit"}));
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text,
              "TFTP サーバを起動する事が出来ませんでした。\r\n他に TFTP "
              "サーバが起動していない事をお確かめの上、\r\n"
              "再度アプリケーションを実行して下さい");
    // An error during a transfer hides the window, but a failed start leaves it visible.
    EXPECT_TRUE(dlg.Visible());
    EXPECT_FALSE(dlg.TFTPsrv1.Active());
    dlg.Close();  // as the install sequence does
    EXPECT_FALSE(dlg.Visible());
}

#ifdef __linux__
TEST_F(ProgressDlgTest, WithoutThePrivilegeForPort69ItsBoxNamesTheCauseAndTheRemedy) {
    // Port 69 as a user without the privilege: a child of this test drops root if it has it.
    int unprivilegedStart = 1024;
    // If this file cannot be opened, nothing is extracted and the value stays 1024.
    std::ifstream("/proc/sys/net/ipv4/ip_unprivileged_port_start") >> unprivilegedStart;
    if (unprivilegedStart <= 69) GTEST_SKIP() << "this system lets anyone bind port 69";
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Dropping root cannot be undone, so only the child does it. It reports through the pipe and
    // leaves by _exit, which skips TearDown; otherwise it would delete the folder the parent still
    // uses.
    if (child == 0) {
        ::close(out[0]);
        // The group goes first, because setgid would be refused once the user is no longer root.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        dlg.TFTPsrv1.SetPort(69);
        ShowFor("fw.rez");
        std::string report;
        for (const std::string& c : calls) report += c + "\n";
        report += dlg.Visible() ? "visible\n" : "hidden\n";
        report += dlg.TFTPsrv1.Active() ? "active\n" : "inactive\n";
        for (const RecordedBox& b : op.Boxes()) report += b.text;
        const bool written = ::write(out[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(out[1]);
    std::string report;
    char buf[4096];
    // read returns 0 only when no write end is left open, which is why the parent closed its own
    // copy first. Draining before waitpid also keeps the child from blocking on a full pipe.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(report,
              "StopTimer3\nbox エラー\nEnableExit\nvisible\ninactive\n"
              "TFTP サーバを起動する事が出来ませんでした。\r\n"
              "UDP ポート 69 を使用する権限がありません (Bind Error : " + std::to_string(EACCES) + ")。\r\n"
              "次のコマンドでプログラムに権限を与えた上、\r\n"
              "再度アプリケーションを実行して下さい\r\n"
              "sudo setcap cap_net_bind_service,cap_net_raw+ep " + ExecutablePath());
}
#endif

TEST_F(ProgressDlgTest, AnyOtherErrorCodeShowsNoBoxButStillEndsTheTransfer) {
    ShowFor("fw.rez");
    // No read request comes before it, so the window has to close even though no transfer has
    // begun.
    client.Send(std::string(1500, 'x'), client.server);  // longer than the receive buffer
    Settle(100);
    EXPECT_EQ(calls, (Strings{"StopTimer3", "EnableExit"}));
    EXPECT_TRUE(op.Boxes().empty());
    EXPECT_FALSE(dlg.Visible());
    EXPECT_FALSE(dlg.TFTPsrv1.Active());
}

TEST_F(ProgressDlgTest, ShownAgainForTheNextFileItServesAgain) {
    // Different sizes, 700 and 1300, so a range or position left over from the first file would
    // show in the second pass.
    Write("a.rez", Pattern(700));
    Write("b.rez", Pattern(1300));
    client.autoAck = true;
    for (const char* name : {"a.rez", "b.rez"}) {
        client.content.clear();
        ShowFor(name);
        ASSERT_TRUE(dlg.TFTPsrv1.Active());
        client.Send(Rrq(name), client.server);
        Settle(1000);
        EXPECT_EQ(client.content, Pattern(std::string(name) == "a.rez" ? 700 : 1300));
        EXPECT_EQ(dlg.ProgressPosition(), dlg.ProgressMax());
        dlg.Close();
    }
    EXPECT_TRUE(op.Boxes().empty());
}

// The same error packet is sent from two addresses, so the different outcomes can only come from
// the sender.
TEST_F(ProgressDlgTest, OnlyTheRouterAsTypedMayEndATransferBeforeItBegins) {
    if (!netquirks::LoopbackSourceKept("127.0.0.3"))
        GTEST_SKIP() << "datagrams from 127.0.0.3 arrive from another address here: no stranger can be told apart";
    Write("fw.rez", Pattern(100));
    UdpSocket stranger(loop);
    ASSERT_TRUE(stranger.Open("127.0.0.3", 0));
    // The address as the connection window accepts it, leading zeros and all.
    host.router = "127.000.000.001";
    ShowFor("fw.rez");
    EXPECT_EQ(dlg.TFTPsrv1.ClientAddress(), client.Address().ip);
    const std::string error = ErrorPacket(0, "stray");
    stranger.SendTo(error.data(), error.size(), client.server);
    loop.RunFor(10);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(dlg.Visible());
    client.Send(error, client.server);
    loop.RunFor(10);
    EXPECT_EQ(calls, (Strings{"StopTimer3", "box エラー", "EnableExit"}));

    // Without an address every sender is heard, as the server alone does.
    host.router = "";
    ShowFor("fw.rez");
    // Zero stands for no chosen router.
    EXPECT_EQ(dlg.TFTPsrv1.ClientAddress(), 0u);
}
