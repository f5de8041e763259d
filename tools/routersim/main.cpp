// routersim: the simulated router as a program, for the demo and for trying the installer
// by hand. It serves telnet on TCP and optionally a serial console on a pseudo-terminal
// until it is interrupted.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <thread>

#include "Router.h"
#include "Scenario.h"
#include "platform/loop/PollLoop.h"

namespace {

// Goes to standard output for --help, and to standard error when the scenario is missing or an
// argument is not understood.
const char* const kUsage =
    "usage: routersim --scenario FILE [--listen ADDR:PORT] [--pty PATH] [--tftp-port N]\n"
    "                 [--tftp-server ADDR] [--flash-dir DIR] [--lenient-line-ends] [--quiet]\n"
    "  --scenario FILE     what the router is and which faults it injects (INI)\n"
    "  --listen ADDR:PORT  telnet address (default 127.0.0.2:23; port 0 takes a free one, which\n"
    "                      the first log line shows)\n"
    "  --pty PATH          also serve the serial console on a pseudo-terminal linked at PATH\n"
    "  --tftp-port N       port of the TFTP server that \"load\" fetches from (default 69)\n"
    "  --tftp-server ADDR  fetch from ADDR instead of the address the load command names\n"
    "  --flash-dir DIR     also write each file loaded into the flash to DIR, for checking\n"
    "  --lenient-line-ends take CR, LF or CR LF as a line end (by default a line counts only\n"
    "                      when it ends in CR LF, as the installer must send it)\n"
    "  --quiet             no log lines on standard error\n";

// Takes one to five digits and nothing else, so strtol meets no sign or blank and cannot overflow;
// 65536 passes the length check and fails the range check. On failure port keeps its value.
// --listen passes 0 as min, since port 0 asks for a free one.
bool ParsePort(const std::string& s, std::uint16_t& port, long min = 1) {
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    const long v = std::strtol(s.c_str(), nullptr, 10);
    if (v < min || v > 65535) return false;
    port = static_cast<std::uint16_t>(v);
    return true;
}

// The text is an argument, not the format, so a percent sign in it prints as it stands. A line
// looks like "routersim 14:05:09 stopped".
void LogLine(const std::string& text) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
    std::fprintf(stderr, "routersim %s %s\n", stamp, text.c_str());
}

}  // namespace

// Reads the arguments, loads the scenario, blocks the stop signals, sets up the router and stays
// in the loop until a signal comes. Returns 2 for a bad command line, 1 when the scenario, the
// telnet address or the console fails, and 0 after a normal stop or --help.
int main(int argc, char** argv) {
    std::string scenarioPath, listenAddress = "127.0.0.2", ptyPath, tftpServer, flashDir;
    std::uint16_t listenPort = 23;
    // 0 means not given, and SetTftpPort is then not called; ParsePort refuses a 0 typed for this
    // option.
    std::uint16_t tftpPort = 0;
    bool quiet = false;
    bool lenient = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it. With none left it
        // returns false, and the option falls through to the "unexpected argument" message at the
        // end of the loop.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--scenario" && value(scenarioPath)) continue;
        if (arg == "--pty" && value(ptyPath)) continue;
        if (arg == "--flash-dir" && value(flashDir)) continue;
        if (arg == "--quiet") {
            quiet = true;
            continue;
        }
        if (arg == "--lenient-line-ends") {
            lenient = true;
            continue;
        }
        if (arg == "--tftp-server" && value(tftpServer)) {
            std::uint32_t ip = 0;
            if (SocketAddress::ParseIp(tftpServer, ip)) continue;
            std::cerr << "routersim: --tftp-server needs an IPv4 address\n";
            return 2;
        }
        if (arg == "--tftp-port" && value(v)) {
            if (ParsePort(v, tftpPort)) continue;
            std::cerr << "routersim: --tftp-port needs a port from 1 to 65535\n";
            return 2;
        }
        if (arg == "--listen" && value(v)) {
            auto colon = v.rfind(':');
            std::uint32_t ip = 0;
            if (colon != std::string::npos && SocketAddress::ParseIp(v.substr(0, colon), ip) &&
                ParsePort(v.substr(colon + 1), listenPort, 0)) {
                listenAddress = v.substr(0, colon);
                continue;
            }
            std::cerr << "routersim: --listen needs ADDR:PORT, such as 127.0.0.2:2323\n";
            return 2;
        }
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        std::cerr << "routersim: unexpected argument \"" << arg << "\"\n" << kUsage;
        return 2;
    }
    if (scenarioPath.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    Scenario scenario;
    std::string error;
    if (!Scenario::LoadFile(scenarioPath, scenario, error)) {
        std::cerr << "routersim: " << error << "\n";
        return 1;
    }

    // Signals are taken by a thread of their own, which asks the loop to stop, so the link
    // to the pseudo-terminal is removed on the way out.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Must come before the waiter thread is started: a new thread inherits this mask, and sigwait
    // needs the signals blocked in all threads, or one of them could take the signal and end the
    // process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a connection closed at the other end then returns an error instead of ending the
    // program.
    signal(SIGPIPE, SIG_IGN);

    // Declared before the router, which is built on it, so that the router is destroyed first.
    PollLoop loop;
    Router router(loop, scenario);
    if (!quiet) router.OnLog = LogLine;
    router.SetStrictLineEnds(!lenient);
    if (tftpPort != 0) router.SetTftpPort(tftpPort);
    if (!tftpServer.empty()) router.SetTftpServer(tftpServer);
    if (!flashDir.empty()) {
        router.OnFileStored = [flashDir](const Flash::File& f) {
            // A flash file name is one name: nothing that would lead out of the folder.
            if (f.name.empty() || f.name == "." || f.name == ".." || f.name.find('/') != std::string::npos) {
                LogLine("not written to the flash folder: \"" + f.name + "\"");
                return;
            }
            const std::string path = flashDir + "/" + f.name;
            std::FILE* out = std::fopen(path.c_str(), "wb");
            // An empty file writes 0 of 0 bytes and counts as written; after a failed open the
            // write is skipped.
            if (!out || std::fwrite(f.data.data(), 1, f.data.size(), out) != f.data.size())
                LogLine("cannot write " + path);
            if (out) std::fclose(out);
        };
    }
    if (!router.Listen(listenAddress, listenPort, error)) {
        std::cerr << "routersim: " << error << "\n";
        if (listenPort < 1024)
            std::cerr << "routersim: ports below 1024 need privileges; try --listen 127.0.0.2:2323\n";
        return 1;
    }
    if (!ptyPath.empty() && !router.OpenConsole(ptyPath, error)) {
        std::cerr << "routersim: " << error << "\n";
        return 1;
    }
    LogLine(scenario.product + " " + scenario.release + "-" + scenario.patch + " listening on " +
            router.TelnetAddress().ToString());

    // Waits for the first of the three signals, then hands Quit over through Post rather than
    // calling it from this thread.
    std::thread waiter([&loop, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        loop.Post([&loop] { loop.Quit(); });
    });
    waiter.detach();
    // Blocks until Quit takes effect; the router is torn down when main returns, after the last
    // log line.
    loop.Run();
    LogLine("stopped");
    return 0;
}
