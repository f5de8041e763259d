// A whole install in real time through real sockets: the program (its windows' models, the
// console channel, the install sequence and its TFTP server, on the real-time loop) in this
// process, the simulated router in a process of its own, on loopback high ports as the lab
// options allow. The operator is scripted; the echo check is scripted too (it needs a raw
// socket). The router writes each file it stores to a folder, which is compared byte for byte
// with the package.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "../../app/ScriptedEcho.h"
#include "../../app/TempFolder.h"
#include "app/Program.h"
#include "app/uProductDlg.h"
#include "app/uSelectDlg.h"
#include "app/uStartDlg.h"
#include "console/uLoginDlg.h"
#include "platform/loop/Clock.h"
#include "platform/loop/PollLoop.h"
#include "platform/net/HostInfo.h"
#include "platform/net/Socket.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/ScriptedOperator.h"
#include "sequence/uStatusDlg.h"

extern char** environ;

namespace {

const std::string kExampleFolder = std::string(MORVANE_SOURCE_DIR) + "/examples/package/";

// The router in good order, with a short compaction so that the run stays near a minute.
const char* const kScenario =
    "[router]\nproduct = VX500\nrelease = 2.3.0\npatch = 01\n"
    "[user manager]\npassword = friend\nprivilege = Manager\n"
    "[flash]\nfiles = old.rez:2345678, old.hlp:5000, cfg.rsc:1200\ncompaction = 20\ncompaction_run = 3\n"
    "[install]\ncurrent_release = old.rez\npreferred_release = old.rez\n";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::uint16_t FreeUdpPort(EventLoop& loop) {
    UdpSocket probe(loop);
    if (!probe.Open("127.0.0.1", 0)) throw std::runtime_error("no free UDP port");
    return probe.LocalAddress().port;
}

// The simulated router as a child process; its log lines go to a file.
class RouterProcess {
public:
    RouterProcess(const std::string& folder, std::uint16_t tftpPort) : log_(folder + "/routersim.log") {
        const std::string scenario = folder + "/router.ini";
        std::ofstream(scenario) << kScenario;
        flashDir = folder + "/flash";
        std::filesystem::create_directories(flashDir);
        std::vector<std::string> args = {ROUTERSIM_PROGRAM, "--scenario", scenario, "--listen", "127.0.0.2:0",
                                         "--tftp-port", std::to_string(tftpPort), "--tftp-server", "127.0.0.1",
                                         "--flash-dir", flashDir};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, ROUTERSIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pid_ <= 0) throw std::runtime_error("cannot start the simulated router");
        // The first line names the port it listens on.
        const std::regex listening("listening on 127\\.0\\.0\\.2:([0-9]+)");
        for (int i = 0; i < 100 && port == 0; ++i) {
            std::smatch m;
            const std::string text = ReadAll(log_);
            if (std::regex_search(text, m, listening)) port = static_cast<std::uint16_t>(std::stoi(m[1]));
            else std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (port == 0) throw std::runtime_error("the simulated router did not start: " + ReadAll(log_));
    }
    ~RouterProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    std::string Log() const { return ReadAll(log_); }

    std::uint16_t port = 0;
    std::string flashDir;

private:
    std::string log_;
    pid_t pid_ = -1;
};

}  // namespace

TEST(RealTimeInstall, ExamplePackageAgainstTheSimulatedRouterAsAProcess) {
    TempFolder startup, temp, work;
    PollLoop loop;
    ScriptedOperator op{&loop};
    ScriptedFileDialog files;
    SystemClock clock;
    FixedHostInfo host{"127.0.0.1"};
    ScriptedEcho echo{loop};
    AppServices services{loop, op, op, files, clock, host, &echo};
    std::vector<std::string> errors;
    loop.SetErrorHandler([&](const std::string& text) { errors.push_back(text); });

    const std::uint16_t tftpPort = FreeUdpPort(loop);
    RouterProcess router(work.Path(), tftpPort);
    StartupInfo info{{kExampleFolder + "vx500-240.ini"}, startup.Path(), "", temp.Path()};
    info.telnetPort = router.port;
    info.tftpPort = tftpPort;
    Program program(services, info);
    program.Start();

    auto click = [&](const std::function<void()>& handler) { loop.Invoke(handler); };
    click([&] { program.ProductDlg().NextClick(); });
    click([&] { program.StartDlg().bOKClick(); });
    ASSERT_TRUE(program.SelectDlg().Visible());
    TLoginDlg& login = program.LoginDlg();
    login.Subscribe([&](FormEvent e) {
        if (e != FormEvent::Shown) return;
        loop.AddTimer(loop.Now() + 300, [&] {
            login.SettxtUserPass("friend");
            login.bOKClick();
        });
    });
    op.Answer(MsgResult::No);  // no restart: the router stays as it is
    echo.Then(EchoOutcome::Reply);
    program.SelectDlg().SeteIPAddr("127.0.0.2");
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t deadline = loop.Now() + 300000;
    loop.AddTimer(deadline, [] {});
    click([&] { program.SelectDlg().bOKClick(); });
    TStatusDlg& status = program.StatusDlg();
    loop.RunUntil([&] { return status.bExitEnabled() || program.Ended() || loop.Now() >= deadline; });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    ASSERT_TRUE(status.bExitEnabled()) << "not ended within 5 minutes; router log:\n" << router.Log();
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_FALSE(op.Boxes().empty());
    EXPECT_EQ(op.Boxes().back().text, "バージョンアップが完了しました。");
    for (const char* name : {"vx5-240.rez", "vx5-240-01.paz", "vx5-240.hlp"})
        EXPECT_TRUE(ReadAll(router.flashDir + "/" + name) == ReadAll(kExampleFolder + name)) << name;
    const std::string log = router.Log();
    EXPECT_NE(log.find("del inst=pref"), std::string::npos) << log;
    EXPECT_NE(log.find("set inst=pref rel=vx5-240.rez pat=vx5-240-01.paz"), std::string::npos) << log;
    std::cout << "real-time install: " << seconds << " s\n";

    op.Answer(MsgResult::Yes);
    click([&] { status.bExitClick(); });
    loop.RunUntil([&] { return program.Ended(); });
    EXPECT_TRUE(program.Ended());
    // The dated status log, and no debug log after a success.
    int logs = 0;
    for (const auto& e : std::filesystem::directory_iterator(startup.Path())) {
        EXPECT_NE(e.path().filename(), "debug.log");
        logs += e.path().extension() == ".log";
    }
    EXPECT_EQ(logs, 1);
}
