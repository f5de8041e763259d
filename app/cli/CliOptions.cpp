#include "CliOptions.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

namespace {

// The serial settings window's lists; the command line offers exactly the same choices.
const int kSpeeds[] = {110,   300,   600,   1200,  2400,  4800,   9600,   14400,
                       19200, 28800, 38400, 56000, 57600, 115200, 128000, 256000};

// The whole text must be one number: from_chars skips no blanks and takes no plus sign, so " 80"
// and "+80" fail, and the end check refuses "80x". A number too large for int fails through ec.
bool ParseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

// Leaves policy untouched when the word is not accepted. allowAsk is false for --restart, which
// turns "ask" into an error there.
bool ParseAnswer(const std::string& text, AnswerPolicy& policy, bool allowAsk) {
    if (text == "yes") policy = AnswerPolicy::Yes;
    else if (text == "no") policy = AnswerPolicy::No;
    else if (text == "ask" && allowAsk) policy = AnswerPolicy::Ask;
    else return false;
    return true;
}

}  // namespace

CliParse ParseCliOptions(const std::vector<std::string>& args, const EnvironmentLookup& environment) {
    CliParse r;
    CliOptions& o = r.options;
    auto fail = [&r](std::string text) {
        if (r.error.empty()) r.error = std::move(text);
    };
    auto port = [&fail](const std::string& name, const std::string& v, std::optional<int>& out) {
        int n = 0;
        if (!ParseInt(v, n) || n < 1 || n > 65535) return fail(name + ": a port number from 1 to 65535, not \"" + v + "\"");
        out = n;
    };
    auto nonNegative = [&fail](const std::string& name, const std::string& v, std::optional<int>& out) {
        int n = 0;
        if (!ParseInt(v, n) || n < 0) return fail(name + ": a whole number of 0 or more, not \"" + v + "\"");
        out = n;
    };
    auto positive = [&fail](const std::string& name, const std::string& v, int& out) {
        int n = 0;
        if (!ParseInt(v, n) || n < 1) return fail(name + ": a whole number of 1 or more, not \"" + v + "\"");
        out = n;
    };
    auto oneOf = [&fail](const std::string& name, const std::string& v, std::initializer_list<const char*> allowed,
                         std::string& out) {
        for (const char* a : allowed)
            if (v == a) {
                out = v;
                return;
            }
        std::string list;
        for (const char* a : allowed) list += (list.empty() ? "" : "|") + std::string(a);
        fail(name + ": one of " + list + ", not \"" + v + "\"");
    };

    using Handler = std::function<void(const std::string&, const std::string&)>;
    const std::map<std::string, Handler> withValue = {
        {"--address", [&](auto&, auto& v) { o.address = v; }},
        {"--serial", [&](auto& n, auto& v) { v.empty() ? fail(n + ": a port name") : void(o.serialPort = v); }},
        {"--baud",
         [&](auto& n, auto& v) {
             int b = 0;
             if (ParseInt(v, b) && std::find(std::begin(kSpeeds), std::end(kSpeeds), b) != std::end(kSpeeds))
                 o.baud = b;
             else
                 fail(n + ": one of the serial settings window's speeds (110 ... 256000), not \"" + v + "\"");
         }},
        {"--data-bits",
         [&](auto& n, auto& v) {
             int b = 0;
             if (ParseInt(v, b) && b >= 4 && b <= 8) o.dataBits = b;
             else fail(n + ": 4, 5, 6, 7 or 8, not \"" + v + "\"");
         }},
        {"--parity", [&](auto& n, auto& v) { oneOf(n, v, {"none", "odd", "even", "mark", "space"}, o.parity); }},
        {"--stop-bits", [&](auto& n, auto& v) { oneOf(n, v, {"1", "1.5", "2"}, o.stopBits); }},
        {"--flow", [&](auto& n, auto& v) { oneOf(n, v, {"none", "xon", "rts", "xon-rts"}, o.flow); }},
        {"--user", [&](auto& n, auto& v) { v.empty() ? fail(n + ": a user name") : void(o.user = v); }},
        {"--password-env",
         [&](auto& n, auto& v) { v.empty() ? fail(n + ": the name of a variable") : void(o.passwordEnv = v); }},
        {"--answer",
         [&](auto& n, auto& v) {
             AnswerPolicy p;
             if (ParseAnswer(v, p, true)) o.answer = p;
             else fail(n + ": ask, yes or no, not \"" + v + "\"");
         }},
        {"--restart",
         [&](auto& n, auto& v) {
             AnswerPolicy p;
             if (ParseAnswer(v, p, false)) o.restart = p;
             else fail(n + ": yes or no, not \"" + v + "\"");
         }},
        {"--restart-wait",
         [&](auto& n, auto& v) {
             int w = 0;
             if (ParseInt(v, w) && w >= 1 && w <= kMaxRestartWait) o.restartWait = w;
             else fail(n + ": seconds from 1 to " + std::to_string(kMaxRestartWait) + ", not \"" + v + "\"");
         }},
        {"--telnet-port", [&](auto& n, auto& v) { port(n, v, o.telnetPort); }},
        {"--tftp-port", [&](auto& n, auto& v) { port(n, v, o.tftpPort); }},
        {"--tftp-timeout", [&](auto& n, auto& v) { nonNegative(n, v, o.tftpTimeout); }},
        {"--tftp-retry", [&](auto& n, auto& v) { nonNegative(n, v, o.tftpRetry); }},
        {"--log-dir", [&](auto& n, auto& v) { v.empty() ? fail(n + ": a folder") : void(o.logDir = v); }},
        {"--report", [&](auto& n, auto& v) { v.empty() ? fail(n + ": a file name") : void(o.report = v); }},
        {"--fleet", [&](auto& n, auto& v) { v.empty() ? fail(n + ": a file name") : void(o.fleet = v); }},
        {"--parallel",
         [&](auto& n, auto& v) {
             int p = 0;
             if (ParseInt(v, p) && p >= 1 && p <= kMaxParallel) o.parallel = p;
             else fail(n + ": a whole number from 1 to " + std::to_string(kMaxParallel) + ", not \"" + v + "\"");
         }},
        {"--canary", [&](auto& n, auto& v) { positive(n, v, o.canary); }},
        {"--max-failures", [&](auto& n, auto& v) { positive(n, v, o.maxFailures); }},
        {"--order",
         [&](auto& n, auto& v) {
             if (!ParseOrderChoice(v, o.order)) fail(n + ": auto, transfer-first or delete-first, not \"" + v + "\"");
         }},
        {"--inventory", [&](auto& n, auto& v) { v.empty() ? fail(n + ": a file name") : void(o.inventory = v); }},
    };

    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        if (a == "--") {
            positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a == "--quiet") {
            o.quiet = true;
            continue;
        }
        if (a == "--check") {
            o.check = true;
            continue;
        }
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            std::string value;
            bool inlineValue = false;
            if (auto eq = a.find('='); eq != std::string::npos) {
                value = a.substr(eq + 1);
                a = a.substr(0, eq);
                inlineValue = true;
            }
            auto h = withValue.find(a);
            if (h == withValue.end()) {
                fail("unknown option " + a);
                continue;
            }
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    fail(a + " needs a value");
                    continue;
                }
                value = args[++i];
            }
            h->second(a, value);
            continue;
        }
        positional.push_back(a);
    }
    if (o.help) {
        r.error.clear();
        return r;
    }
    const std::pair<const char*, std::optional<int>*> portVariables[] = {{"MORVANE_TELNET_PORT", &o.telnetPort},
                                                                         {"MORVANE_TFTP_PORT", &o.tftpPort}};
    for (const auto& [variable, value] : portVariables) {
        if (*value || !environment) continue;
        const std::optional<std::string> text = environment(variable);
        if (text && !text->empty()) port(variable, *text, *value);
    }
    if (positional.size() > 1) fail("only one package file, not \"" + positional[1] + "\" as well");
    if (!positional.empty()) o.package = positional[0];
    if (o.fleet) {
        // The rows name the routers; the package may come from them too. Nobody is asked
        // anything across many routers.
        if (!o.address.empty()) fail("--address and --fleet: the fleet file names the routers");
        if (o.serialPort) fail("--serial and --fleet: the fleet file names the serial ports");
        // The check asks nothing and restarts nothing.
        if (!o.check && (!o.answer || *o.answer == AnswerPolicy::Ask)) fail("--fleet needs --answer yes or --answer no");
        if (!o.check && !o.restart) fail("--fleet needs --restart yes or --restart no");
        if (o.inventory && !o.check) fail("--inventory: only with --check");
        if (o.check) {
            if (!o.answer) o.answer = AnswerPolicy::Yes;
            o.restart = AnswerPolicy::No;
        }
        return r;
    }
    if (o.inventory) fail("--inventory: only with --fleet --check");
    if (o.canary) fail("--canary: only with --fleet");
    if (o.maxFailures) fail("--max-failures: only with --fleet");
    if (positional.empty()) fail("the package file (PACKAGE.ini) is missing");
    if (o.address.empty()) fail("--address is required: the router's IPv4 address");
    return r;
}

// The raw string is returned exactly as laid out, blanks and line ends included. Its option names,
// ranges and defaults are written by hand, so a change to the handlers above or to a default needs
// the same change here.
std::string CliUsage() {
    return R"(usage: morvane-cli [options] PACKAGE.ini

Installs the firmware package described by PACKAGE.ini onto one router, as the
program's windows do, from a terminal or a script.

  --address A            router's IPv4 address (required; checked as in the
                         connection window, then the router must answer a ping)
  --serial PORT          control over the serial console on PORT (COMn or a
                         device path); without it, over telnet
  --baud N --data-bits N --parity none|odd|even|mark|space --stop-bits 1|1.5|2
  --flow none|xon|rts|xon-rts   serial line settings (default 9600 8 none 1 none;
                         xon-rts is XON/XOFF and RTS/CTS together, as the
                         window's Xon/RTS)
  --user NAME            login user (default manager)
  --password-env VAR     password from the environment variable VAR; without
                         it the password is asked on the terminal without echo;
                         it is never printed or logged
  --answer ask|yes|no    how the install's Yes/No questions are answered
                         (default ask on a terminal; with no terminal and no
                         --answer, morvane-cli refuses to start)
  --restart yes|no       answer to the restart question (default: as --answer);
                         after a yes the router is awaited and logged in to
                         again, and the run succeeds only when the package's
                         release and patch run (exit 1 otherwise)
  --restart-wait S       the longest wait for the router to come back after the
                         restart, in seconds (default 600)
  --telnet-port N --tftp-port N      lab ports (default 23 and 69; or the
                         variables MORVANE_TELNET_PORT and MORVANE_TFTP_PORT)
  --tftp-timeout S --tftp-retry N    TFTP server's wait and resends (10, 4)
  --log-dir DIR          where the status log and debug.log go (default: the
                         current folder)
  --report FILE          a JSON summary of the run
  --fleet FILE           install onto every router listed in the CSV file FILE
                         (see the README); needs --answer and --restart;
                         PACKAGE.ini is the package of rows that name none
  --parallel N           fleet mode: installs at once (default 8, at most 256)
  --canary N             fleet mode: install the first N routers first; the rest
                         start only when all N ended installed
  --max-failures N       fleet mode: start no further router once N installs
                         have failed (the running ones run to their end)
  --order auto|transfer-first|delete-first
                         the order of the install (default auto): transfer-first
                         sends and verifies every file and sets the preference
                         before any old file is deleted; it needs free flash for
                         the whole package plus a margin (a twentieth of it, at
                         least 64 KiB) and refuses before any change without it;
                         delete-first deletes the old files first; auto takes
                         transfer-first when the room is there, else delete-first
  --check                log in, read the router and tell what an install would
                         do (files, order, free flash, questions, what would stop
                         it); changes nothing. Exit 0: it could be installed,
                         1: it could not
  --inventory FILE.csv   fleet check: one row per router (label, address, model,
                         version, patch, security mode, flash free, outcome)
  --quiet                only the outcome line and errors
  --help                 this text

Boxes are printed with their title and text, each line prefixed by its kind:
"[question]", "[answer]", "[error]", "[warning]", "[info]". The router's text is
printed as the status window shows it, the steps as "[n/5] caption" lines.

Exit status:
  0  the completion message was reached (--check: the router could be installed;
     after a restart: the package's release runs)
  1  the install ended after a failure (the logs hold the details; after a
     restart: another release runs, or the router did not come back; --check:
     something would stop the install, or the check itself failed)
  2  bad options, or a package file the package window refuses
  3  a question was answered No (by the operator or by --answer)
  4  interrupted (SIGINT, SIGTERM, SIGHUP, SIGPIPE): the connection and the
     TFTP server are closed and the logs written as after a failure
)";
}
