// tftp-serve --root DIR [--port N] [--address A] [--max-timeout S] [--max-retry N]
//
// Serves the files of DIR read-only with the program's TFTP server, one transfer after
// another, until SIGINT or SIGTERM. Prints one line per server event on stdout, a refused
// request included ("refused PEER NAME error CODE TEXT").

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/File.h"
#include "platform/files/FileIO.h"
#include "platform/loop/PollLoop.h"
#include "platform/loop/Timer.h"
#include "platform/text/ProgramArguments.h"
#include "transport/TFTPsrv.h"
#include "transport/TFTPsrvPrivilege.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
extern "C" void RequestStop(int) {
    stopRequested = 1;
}

int Usage(const char* why) {
    std::fprintf(stderr,
                 "tftp-serve: %s\n"
                 "usage: tftp-serve --root DIR [--port N] [--address A] [--max-timeout S] [--max-retry N]\n"
                 "  --root DIR       folder whose files are served (names match regardless of case)\n"
                 "  --port N         UDP port, default 69; 0 takes any free port\n"
                 "  --address A      local IPv4 address to bind, default every local address\n"
                 "  --max-timeout S  seconds to wait for each acknowledgement, default 10\n"
                 "  --max-retry N    resends of one block before giving up, default 4\n",
                 why);
    return 2;
}

bool ParseNumber(const char* text, long low, long high, long& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

// Texts from the network may hold anything; keep every event on one line.
std::string OneLine(const std::string& text) {
    std::string r = text;
    for (char& c : r)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return r;
}

void Line(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    std::string root, address;
    long port = TTFTPsrv::DefaultPort, maxTimeout = 10, maxRetry = 4;
    // As UTF-8 on every system: a folder named outside Windows' ANSI code page is served too.
    const std::vector<std::string> args = CommandLineArguments(argc, argv);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const char* value = i + 1 < args.size() ? args[i + 1].c_str() : nullptr;
        if (arg == "--help" || arg == "-h") return Usage("serves a folder by TFTP, read-only"), 0;
        if (!value) return Usage(("missing value after " + arg).c_str());
        ++i;
        if (arg == "--root") {
            root = value;
        } else if (arg == "--address") {
            std::uint32_t ip;
            if (!SocketAddress::ParseIp(value, ip)) return Usage("--address takes a dotted IPv4 address");
            address = value;
        } else if (arg == "--port") {
            if (!ParseNumber(value, 0, 65535, port)) return Usage("--port takes 0 to 65535");
        } else if (arg == "--max-timeout") {
            if (!ParseNumber(value, 0, 86400, maxTimeout))
                return Usage("--max-timeout takes 0 to 86400 seconds");
        } else if (arg == "--max-retry") {
            if (!ParseNumber(value, 0, 1000000, maxRetry)) return Usage("--max-retry takes 0 or more");
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }
    if (root.empty()) return Usage("--root is required");
    std::error_code ec;
    if (!std::filesystem::is_directory(PathFromUtf8(root), ec)) return Usage(("not a folder: " + root).c_str());
    if (root.back() != '/' && root.back() != kPathSeparator) root += kPathSeparator;

    // Progress lines come by the thousand; only the others are flushed at once.
    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

    PollLoop loop;
    TTFTPsrv srv(loop);
    srv.SetRootPath(root);
    srv.SetPort(static_cast<std::uint16_t>(port));
    srv.SetBindAddress(address);
    srv.SetMaxTimeout(static_cast<int>(maxTimeout));
    srv.SetMaxRetry(static_cast<int>(maxRetry));

    srv.OnError = [](TTFTPsrv& s, int code, const std::string& msg) {
        Line("error " + std::to_string(code) + " " + OneLine(msg));
        if (IsBindPermissionError(code) && !s.Active()) {
            std::fprintf(stderr,
                         "tftp-serve: no permission to use UDP port %u (%s).\n"
                         "Grant it once with:\n  %s\nor serve on a port of 1024 or above (--port).\n",
                         static_cast<unsigned>(s.Port()), msg.c_str(),
                         GrantBindCommand("cap_net_bind_service").c_str());
        }
    };
    // One line per block: written straight into the output buffer, without building a string.
    srv.OnProgress = [](TTFTPsrv&, std::uint32_t bytes) {
        std::fprintf(stdout, "progress %lu\n", static_cast<unsigned long>(bytes));
    };
    srv.OnTimeout = [](TTFTPsrv&) { Line("timeout"); };
    srv.OnRetry = [](TTFTPsrv&, int count) { Line("retry " + std::to_string(count)); };
    srv.OnStart = [](TTFTPsrv& s) {
        Line(s.Active() ? "start " + s.LocalAddress().ToString() : std::string("start failed"));
    };
    srv.OnStop = [](TTFTPsrv&) { Line("stop"); };
    srv.OnTransferStart = [](TTFTPsrv& s) { Line("transfer start " + s.Peer().ToString()); };
    srv.OnTransferFinish = [](TTFTPsrv&) { Line("transfer finish"); };
    srv.OnRefused = [](TTFTPsrv&, const SocketAddress& from, const std::string& name, int code,
                       const std::string& text) {
        Line("refused " + from.ToString() + " " + OneLine(name) + " error " + std::to_string(code) + " " + text);
    };

    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    srv.Start();
    if (!srv.Active()) return 1;

    // A signal handler may only set a flag; the loop looks at it a few times a second.
    Timer watch(loop, 100);
    watch.OnTimer = [&] {
        if (!stopRequested) return;
        watch.SetEnabled(false);
        srv.Stop();
        loop.Quit();
    };
    watch.SetEnabled(true);
    loop.Run();
    std::fflush(stdout);
    return 0;
}
