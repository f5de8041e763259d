// morvane-cli as an operator runs it, against routers whose console output takes forms the
// simulated router does not use: a relay in this test sits between the simulated router (a
// process of its own) and morvane-cli and reshapes what the router sends. The runs end soon
// after the system check, where a reply read wrongly shows.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <regex>
#include <thread>
#include <vector>

#include "../../app/TempFolder.h"

// Each test writes a router scenario and a small package into a temporary folder, spawns the
// simulated router, puts a relay with its own thread in front of it and spawns morvane-cli against
// the relay. What the cli sends passes unchanged; only the router's output is altered. The router
// must be up before the relay is built, and the relay must outlive the cli, so each test waits for
// the cli inside the relay's scope. The verdict comes from the exit status, the captured output
// and, in the serial test, debug.log.
extern char** environ;

namespace {

// A file that cannot be opened gives an empty string, so a caller may poll a log before the router
// has created it.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Takes the arguments by value because argv points into the strings' own buffers. args[0] is used
// as a path, without a search of PATH. The caller has to wait for the child it gets; -1 means that
// none was started.
pid_t Spawn(std::vector<std::string> args, const std::string& output) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open of descriptor 1: both streams then share one file offset and append in
    // turn instead of overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A UDP port on loopback that nobody holds at the moment, for the TFTP server.
std::string FreeUdpPort() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    // Remains "0" when the bind or the lookup below fails.
    std::string port = "0";
    // Binding to port 0 makes the kernel pick a free port, which only getsockname can tell.
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = std::to_string(ntohs(a.sin_port));
    ::close(s);
    return port;
}

// Without raw mode the terminal would echo, translate line ends and hold input back until a line
// is complete, so the relay would change more than it means to. A descriptor that is no terminal
// is left alone.
void MakeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
}

// Pads each CR LF with two zero bytes (fill characters), across reads too.
std::string PadLineEnds(const char* bytes, ssize_t n, bool& afterCr) {
    // Stays empty when n is 0 or negative, so a failed read adds nothing and leaves afterCr as it
    // was.
    std::string out;
    for (ssize_t i = 0; i < n; ++i) {
        out += bytes[i];
        // CR LF leaves as 0D 0A 00 00. The zeros come after the LF, at the head of the next line,
        // where a reader that kept them would spoil that line's first word.
        if (afterCr && bytes[i] == '\n') out.append(2, '\0');
        // Set after the test above, so it describes the previous byte; a read ending in CR makes
        // an LF that opens the next read count as a line end.
        afterCr = bytes[i] == '\r';
    }
    return out;
}

// Relays bytes between the router's serial console and a new pseudo-terminal, padding the
// router's line ends.
class PaddingRelay {
public:
    explicit PaddingRelay(const std::string& routerTty) {
        router_ = ::open(routerTty.c_str(), O_RDWR | O_NOCTTY);
        if (router_ < 0 || ::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("cannot open the pseudo-terminals");
        MakeRaw(router_);
        MakeRaw(slave_);
        // The cli opens this name. The relay keeps its own slave descriptor open as well, so the
        // master sees no hang-up before the cli opens the terminal or after it closes it.
        path = ::ttyname(slave_);
        // Started last, since Run uses both descriptors from its first pass.
        thread_ = std::thread([this] { Run(); });
    }
    // Joins before closing, so that Run never polls or reads a closed descriptor.
    ~PaddingRelay() {
        stop_ = true;
        thread_.join();
        ::close(router_);
        ::close(master_);
        ::close(slave_);
    }
    std::string path;

private:
    void Run() {
        char buffer[4096];
        bool afterCr = false;
        while (!stop_) {
            pollfd fds[2] = {{router_, POLLIN, 0}, {master_, POLLIN, 0}};
            // The 100 ms limit lets the loop look at stop_ again when both sides are silent;
            // otherwise the destructor's join could wait for ever.
            if (::poll(fds, 2, 100) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const ssize_t n = ::read(router_, buffer, sizeof buffer);
                const std::string out = PadLineEnds(buffer, n, afterCr);
                if (!out.empty() && ::write(master_, out.data(), out.size()) < 0) {}
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n > 0 && ::write(router_, buffer, static_cast<std::size_t>(n)) < 0) {}
            }
            // poll returns at once while an error condition lasts, so the pause keeps this loop
            // from spinning.
            if ((fds[0].revents | fds[1].revents) & (POLLERR | POLLNVAL))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    int router_ = -1, master_ = -1, slave_ = -1;
    // Written by the test's thread and read by the relay's, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A telnet relay on loopback: takes one connection and relays it to the router's port, each CR
// LF the router sends becoming CR CR LF (output that went through one line-end translation too
// many).
class CrCrLfRelay {
public:
    explicit CrCrLfRelay(std::uint16_t routerPort) : routerPort_(routerPort) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The router's address must not be the PC's own.
        sockaddr_in a = Loopback(0, 0x7f000002);
        socklen_t length = sizeof a;
        // Already listening before the thread starts, so a cli that connects early waits in the
        // queue until Run accepts it.
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 1) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            throw std::runtime_error("cannot listen on loopback");
        // The port the kernel chose, in host byte order, set before the constructor returns
        // because the test passes it to the cli.
        port = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~CrCrLfRelay() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    std::uint16_t port = 0;

private:
    // Takes address and port in host byte order and converts both: 0x7f000002 becomes 127.0.0.2.
    static sockaddr_in Loopback(std::uint16_t p, std::uint32_t address = INADDR_LOOPBACK) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(address);
        a.sin_port = htons(p);
        return a;
    }
    void Run() {
        int client = -1, router = -1;
        char buffer[4096];
        while (!stop_) {
            if (client < 0) {
                pollfd l{listen_, POLLIN, 0};
                if (::poll(&l, 1, 100) <= 0) continue;
                client = ::accept(listen_, nullptr, nullptr);
                // The router is connected only once a client is there, so its first output has
                // somewhere to go.
                router = ::socket(AF_INET, SOCK_STREAM, 0);
                const sockaddr_in r = Loopback(routerPort_);
                if (::connect(router, reinterpret_cast<const sockaddr*>(&r), sizeof r) != 0) break;
                continue;
            }
            pollfd fds[2] = {{router, POLLIN, 0}, {client, POLLIN, 0}};
            if (::poll(fds, 2, 100) <= 0) continue;
            // A hang-up is read like data: recv then returns what is left, and 0 at the end, which
            // leaves the loop.
            if (fds[0].revents & (POLLIN | POLLHUP)) {
                const ssize_t n = ::recv(router, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                std::string out;
                for (ssize_t i = 0; i < n; ++i) {
                    // On the LF of CR LF, out already ends in CR; a second CR goes in before the
                    // LF, giving 0D 0D 0A. An LF without a CR before it passes as it is.
                    if (buffer[i] == '\n' && !out.empty() && out.back() == '\r') out += '\r';
                    out += buffer[i];
                }
                // MSG_NOSIGNAL turns a write to a closed connection into an error; a SIGPIPE would
                // end the whole test process.
                if (::send(client, out.data(), out.size(), MSG_NOSIGNAL) < 0) break;
            }
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0 || ::send(router, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) < 0) break;
            }
        }
        // Reached from the breaks too, also after a failed connect, when both sockets are open.
        if (client >= 0) ::close(client);
        if (router >= 0) ::close(router);
    }
    std::uint16_t routerPort_;
    int listen_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

TEST(RealTimeSerialConsole, LineEndsPaddedWithZeroBytesLoseNoText) {
#ifndef MORVANE_CLI_PROGRAM
    GTEST_SKIP() << "morvane-cli is not built";
#else
    TempFolder work;
    const std::string dir = work.Path();
    std::ofstream(dir + "/router.ini") << "[router]\nproduct = VX500\nrelease = 2.3.0\npatch = 01\n"
                                          "[user manager]\npassword = friend\nprivilege = Manager\n"
                                          "[flash]\nfiles = old.rez:2345678, cfg.rsc:1200\n";
    std::filesystem::create_directories(dir + "/package");
    std::filesystem::create_directories(dir + "/logs");
    std::ofstream(dir + "/package/fw.rez") << std::string(1000, 'x');
    // Model=VX300 differs from the scenario's VX500 on purpose: the run can stop at the model
    // check only after the router's product has been read. RelFileSize matches the 1000 bytes
    // written above.
    std::ofstream(dir + "/package/fw.ini") << "[Type]\nModel=VX300\n[Version]\nVersion=2.4.0\n"
                                              "[Release File]\nRelFile=fw.rez\nRelFileSize=1000\n";

    const std::string routerTty = dir + "/ttyrouter";
    const pid_t router = Spawn({ROUTERSIM_PROGRAM, "--scenario", dir + "/router.ini", "--listen", "127.0.0.2:0",
                                "--pty", routerTty},
                               dir + "/routersim.log");
    ASSERT_GT(router, 0);
    // Waits up to 5 s (100 times 50 ms) for the router to create its terminal, which the relay
    // opens by name.
    for (int i = 0; i < 100 && !std::filesystem::exists(routerTty); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(routerTty)) << ReadAll(dir + "/routersim.log");

    std::string output;
    {
        PaddingRelay relay(routerTty);
        ::setenv("MV_ODD_TEST_PASSWORD", "friend", 1);
        // The password travels in the environment, which Spawn hands on, so the variable has to be
        // set before this call.
        const pid_t cli = Spawn({MORVANE_CLI_PROGRAM, "--address", "127.0.0.2", "--serial", relay.path, "--baud",
                                 "115200", "--tftp-port", FreeUdpPort(), "--password-env", "MV_ODD_TEST_PASSWORD",
                                 "--answer", "yes", "--restart", "no", "--log-dir", dir + "/logs",
                                 dir + "/package/fw.ini"},
                                dir + "/cli.out");
        ASSERT_GT(cli, 0);
        int status = 0;
        ::waitpid(cli, &status, 0);
        output = ReadAll(dir + "/cli.out");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    }
    ::kill(router, SIGTERM);
    ::waitpid(router, nullptr, 0);

    // The model check ended the run: the listing and the system reply were read whole.
    EXPECT_NE(output.find("機種チェック"), std::string::npos) << output;
    EXPECT_EQ(output.find("応答エラー"), std::string::npos) << output;
    const std::string log = ReadAll(dir + "/logs/debug.log");
    // Zeros left in the text would stand between the LF and "Filename", and this search would
    // fail.
    EXPECT_NE(log.find("\r\nFilename "), std::string::npos) << log;
    EXPECT_NE(log.find("\r\nManager > sh sys"), std::string::npos) << log;
    // Searches for a char; the string literal "\0" would count as empty and be found at position
    // 0.
    EXPECT_EQ(log.find('\0'), std::string::npos);
#endif
}

// The package is the release the router runs, so a system reply read whole asks whether to
// install it again (answered No); the model misread from a wrong line would end at the model
// check instead.
TEST(RealTimeTelnetConsole, CrCrLfLineEndsAreOneLineEndEach) {
#ifndef MORVANE_CLI_PROGRAM
    GTEST_SKIP() << "morvane-cli is not built";
#else
    TempFolder work;
    const std::string dir = work.Path();
    std::ofstream(dir + "/router.ini") << "[router]\nproduct = VX500\nrelease = 2.3.0\npatch = 01\n"
                                          "[user manager]\npassword = friend\nprivilege = Manager\n"
                                          "[flash]\nfiles = fw.rez:1000\n";
    std::filesystem::create_directories(dir + "/package");
    std::filesystem::create_directories(dir + "/logs");
    std::ofstream(dir + "/package/fw.rez") << std::string(1000, 'x');
    // Version 2.3.0 and patch 01 equal the scenario's release and patch, and the model matches as
    // well.
    std::ofstream(dir + "/package/fw.ini") << "[Type]\nModel=VX500\n[Version]\nVersion=2.3.0\n[Patch Level]\n"
                                              "Patch=01\n[Release File]\nRelFile=fw.rez\nRelFileSize=1000\n";

    const pid_t router = Spawn({ROUTERSIM_PROGRAM, "--scenario", dir + "/router.ini", "--listen", "127.0.0.1:0"},
                               dir + "/routersim.log");
    ASSERT_GT(router, 0);
    std::uint16_t routerPort = 0;
    const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
    for (int i = 0; i < 100 && routerPort == 0; ++i) {
        std::smatch m;
        const std::string text = ReadAll(dir + "/routersim.log");
        if (std::regex_search(text, m, listening)) routerPort = static_cast<std::uint16_t>(std::stoi(m[1]));
        else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(routerPort, 0) << ReadAll(dir + "/routersim.log");

    std::string output;
    // Declared outside the relay's scope because it is judged after the router has been stopped.
    int status = 0;
    {
        CrCrLfRelay relay(routerPort);
        ::setenv("MV_ODD_TEST_PASSWORD", "friend", 1);
        const pid_t cli = Spawn({MORVANE_CLI_PROGRAM, "--address", "127.0.0.2", "--telnet-port",
                                 std::to_string(relay.port), "--tftp-port", FreeUdpPort(), "--password-env",
                                 "MV_ODD_TEST_PASSWORD", "--answer", "no", "--log-dir", dir + "/logs",
                                 dir + "/package/fw.ini"},
                                dir + "/cli.out");
        ASSERT_GT(cli, 0);
        ::waitpid(cli, &status, 0);
        output = ReadAll(dir + "/cli.out");
    }
    ::kill(router, SIGTERM);
    ::waitpid(router, nullptr, 0);

    // A refusal is expected to exit with 3, while the model check in the serial test exits with 1,
    // so the status tells the two endings apart.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "refused by the operator\n" << output;
    EXPECT_EQ(output.find("機種チェック"), std::string::npos) << output;
    // The No shows in the output only if the question was reached.
    EXPECT_NE(output.find("[answer] いいえ"), std::string::npos) << output;
#endif
}
