// morvane-cli's front end after the restart, on the virtual clock against the simulated router
// in-process over telnet: the program's own composition root driven as morvane-cli drives it,
// the login tried again while the router is away (whose failures are no failures of the run),
// and the run's end told by what runs then.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "app/ScriptedEcho.h"
#include "app/TempFolder.h"
#include "Router.h"
#include "Scenario.h"
#include "app/Program.h"
#include "app/cli/CliFrontEnd.h"
#include "app/cli/ConsoleOperator.h"
#include "app/cli/LineKeeper.h"
#include "app/uProductDlg.h"
#include "platform/loop/Clock.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/net/HostInfo.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "sequence/uStatusDlg.h"
#include "transport/uProgressDlg.h"

namespace {

const std::string kExample = std::string(MORVANE_SOURCE_DIR) + "/examples/package/vx500-240.ini";

// The example router, with more keys of [router] and faults.
Scenario NormalRouter(const std::string& routerKeys, const std::string& faults) {
    std::ifstream in(MORVANE_SOURCE_DIR "/examples/router/normal.ini", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "[router]" is eight characters and its line end the ninth, so the keys land at the start of
    // the section's first line. They must each end in a line end of their own.
    text.insert(text.find("[router]") + 9, routerKeys);
    if (!faults.empty()) text += "\n[faults]\n" + faults;
    Scenario sc;
    std::string error;
    if (!Scenario::Parse(text, sc, error)) throw std::runtime_error(error);
    return sc;
}

// The order of the members matters: services holds on to the loop, operator and clock above it,
// and program and front come after all they use, so they are destroyed first. The operator's
// callbacks reach lines through this, which is fine although lines is built later, as long as no
// box is shown during construction.
struct CliRun {
    TempFolder startup, temp;
    VirtualLoop loop;
    std::string out, err;
    ConsoleOperator op;
    LineKeeper lines{[this](const std::string& s) { out += s; }, false};
    ScriptedFileDialog files;
    FixedClock clock{{2026, 12, 16, 9, 30, 0}};
    FixedHostInfo host{"127.0.0.1"};
    ScriptedEcho echo{loop};
    AppServices services{loop, op, op, files, clock, host, &echo};
    Router router;
    CliOptions options;
    std::unique_ptr<Program> program;
    std::unique_ptr<CliFrontEnd> front;
    int status = -1;

    CliRun(const std::string& routerKeys, const std::string& faults, int restartWait)
        : op({[this](const std::string& s) { lines.Now(s); }, [this](const std::string& s) { err += s; },
              [] { return std::optional<std::string>(); }},
             AnswerPolicy::Yes, AnswerPolicy::Yes, false),
          router(loop, NormalRouter(routerKeys, faults)) {
        std::string error;
        // Port 0 lets the system pick a free port, so TelnetAddress has the real one only after
        // Listen; info must be filled in after this call.
        if (!router.Listen("127.0.0.2", 0, error)) throw std::runtime_error(error);
        StartupInfo info{{kExample}, startup.Path(), "", temp.Path()};
        info.telnetPort = router.TelnetAddress().port;
        info.tftpPort = 0;
        program = std::make_unique<Program>(services, info);
        TTFTPsrv& server = program->ProgressDlg().TFTPsrv1;
        server.SetBindAddress("127.0.0.1");
        // The TFTP port is picked by the system too and is known once the server is active, so the
        // router learns it here, before it can be told to load a file.
        server.OnStart = [this](TTFTPsrv& s) {
            if (s.Active()) router.SetTftpPort(s.LocalAddress().port);
        };
        options.package = kExample;
        options.address = "127.0.0.2";
        options.answer = AnswerPolicy::Yes;
        options.restart = AnswerPolicy::Yes;
        options.restartWait = restartWait;
        options.order = OrderChoice::TransferFirst;
        echo.Then(EchoOutcome::Reply);
        front = std::make_unique<CliFrontEnd>(loop, *program, op, options, "friend", lines, nullptr);
    }

    int Run() {
        front->Begin();
        // The limit is 14,400,000 ms, four hours of virtual time, far beyond the longest wait used
        // here (600 s). A run that hangs thus ends the loop and fails the test instead of blocking
        // it.
        loop.RunUntilFor([this] { return program->Ended(); }, 4LL * 3600 * 1000);
        status = front->Finish();
        return status;
    }
    TStatusDlg& Status() { return program->StatusDlg(); }
    bool OnFlash(const char* name) const { return router.FlashFiles().Find(name) != nullptr; }
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CliAfterRestart, BackOnTheNewReleaseAfterTriesThatFoundItAway) {
    CliRun run("restart_time = 30\n", "", 600);
    ASSERT_EQ(run.Run(), kExitSuccess) << run.out << run.err;
    const RunReport& report = run.front->Report();
    EXPECT_EQ(report.outcome, "success");
    // The tries while the router was away failed, and none of them shows or counts.
    EXPECT_FALSE(run.op.HeldErrors().empty());
    EXPECT_TRUE(run.op.Errors().empty()) << run.op.Errors().front().first;
    EXPECT_EQ(run.err, "");
    // One login for the install and one after the restart; the tries in between never got as far
    // as a login.
    EXPECT_EQ(run.router.Logins("manager"), 2);
    const RestartCheckResult& a = report.afterRestart;
    EXPECT_TRUE(a.back && a.matched && a.completed && a.deferredDeleted);
    EXPECT_GE(a.waitedSeconds, 30);
    EXPECT_EQ(a.release, "2.4.0");
    EXPECT_EQ(a.patch, "01");
    EXPECT_EQ(report.routerVersion, "2.3.0") << "the report's router is the one before the restart";
    for (const char* old : {"old.rez", "old.hlp"}) EXPECT_FALSE(run.OnFlash(old)) << old;
    EXPECT_TRUE(run.OnFlash("cfg.rsc")) << "a kind of file the package does not bring stays";
    EXPECT_TRUE(Has(run.out, "[info] waiting for the router to come back: ")) << run.out;
    EXPECT_TRUE(Has(run.out, " s of 600 s\n"));
    EXPECT_TRUE(Has(run.out, "[info]   バージョンアップが完了しました。"));
}

TEST(CliAfterRestart, ARefusedLoginEndsTheWaitBeforeTheAccountLocks) {
    // Back with other passwords, and locking the account after three refusals.
    CliRun run("restart_time = 10\nlockout_after = 3\n", "restart_password = other\n", 600);
    ASSERT_EQ(run.Run(), kExitFailure) << run.out;
    const RestartCheckResult& a = run.front->Report().afterRestart;
    EXPECT_TRUE(a.loginRefused);
    EXPECT_FALSE(a.checked);
    // The router would lock at the third refusal, so the front end has to give up before it has
    // made three.
    EXPECT_FALSE(run.router.Locked());
    ASSERT_FALSE(run.op.Errors().empty());
    EXPECT_EQ(run.op.Errors().back().first, "ログインエラー");
    EXPECT_EQ(run.op.Errors().back().second,
              "再起動後の対象機器にログインできませんでした。\r\nユーザ名、パスワードを確認して下さい。");
    EXPECT_EQ(run.op.Errors().size(), 1u);
    // The old files are deleted only after the new release has been seen running, so a refused
    // login leaves them in place.
    for (const char* old : {"old.rez", "old.hlp"}) EXPECT_TRUE(run.OnFlash(old)) << old;
    EXPECT_EQ(AfterRestartSummary(a), "after restart the router refused the login; the old files stay on the flash");
}

TEST(CliAfterRestart, NeverBackEndsWithTheWait) {
    CliRun run("", "restart_gone = yes\n", 60);
    ASSERT_EQ(run.Run(), kExitFailure) << run.out;
    const RestartCheckResult& a = run.front->Report().afterRestart;
    EXPECT_FALSE(a.back);
    EXPECT_GE(a.waitedSeconds, 60);
    // A try may still be under way when the 60 s are over, so the wait may run past them, but by
    // less than 10 s.
    EXPECT_LT(a.waitedSeconds, 70);
    // Each refused connection was a try; the one box is the wait's end.
    EXPECT_GE(run.op.HeldErrors().size(), 3u);
    ASSERT_EQ(run.op.Errors().size(), 1u);
    EXPECT_EQ(run.op.Errors().back().first, "応答エラー");
    for (const char* old : {"old.rez", "old.hlp"}) EXPECT_TRUE(run.OnFlash(old)) << old;
    EXPECT_TRUE(run.program->ProductDlg().ErrorExit());
}

}  // namespace
