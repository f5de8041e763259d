/*
 * Sorts the arguments in one pass from left to right: toolkit options are stepped over, the first
 * plain argument becomes the package path, and the rest must be options known here. A second pass
 * over the port table then asks the environment about ports that no option set. Both sources go
 * through the same port check, and bad input leaves as a CommandLineError, so a caller gets a
 * complete result or none.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cstdlib>

namespace {

// One row ties an option and its variable to the CommandLine member both of them fill, so another
// port needs only another row.
struct PortOption {
    const char* option;
    const char* variable;
    std::uint16_t CommandLine::*port;
};

// ParseCommandLine remembers given options by the address of their row here, so rows must be used
// by reference and not copied.
const PortOption kPortOptions[] = {
    {"--telnet-port", "MORVANE_TELNET_PORT", &CommandLine::telnetPort},
    {"--tftp-port", "MORVANE_TFTP_PORT", &CommandLine::tftpPort},
};

// A port number: 1 to 65535 in decimal digits, nothing else.
std::uint16_t ParsePort(const std::string& text, const std::string& source) {
    // Five characters at most keep strtol far from overflow: "00080" is read as 80, while
    // "000080", "+80" and " 80" are refused.
    bool digits = !text.empty() && text.size() <= 5;
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    // Malformed text becomes 0 and so fails the same range test as a number such as 65536.
    const long value = digits ? std::strtol(text.c_str(), nullptr, 10) : 0;
    if (value < 1 || value > 65535)
        throw CommandLineError(source + " needs a port number from 1 to 65535, not \"" + text + "\"");
    return static_cast<std::uint16_t>(value);
}

// The options the window toolkit reads from the same command line, with one dash or two.
const char* const kToolkitOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "qmljsdebugger", "style", "stylesheet", "session", "display", "geometry", "title", "icon", "name", "visual"};
const char* const kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// How many arguments from args[i] on are a toolkit option and its value: 0 for none.
std::size_t ToolkitOptionLength(const std::vector<std::string>& args, std::size_t i) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') return 0;
    // For "--style=fusion" start is 2 and eq is 7, so the name is the five characters "style".
    const std::size_t start = arg[1] == '-' ? 2 : 1;
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(start, eq == std::string::npos ? std::string::npos : eq - start);
    for (const char* option : kToolkitFlags)
        if (name == option && eq == std::string::npos) return 1;
    // "-style fusion" counts as 2 and "-style=fusion" as 1; an option standing last without its
    // value also counts as 1, so the caller does not step past the end.
    for (const char* option : kToolkitOptionsWithValue)
        if (name == option) return eq != std::string::npos || i + 1 >= args.size() ? 1 : 2;
    return 0;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, const EnvironmentLookup& environment) {
    CommandLine result;
    std::vector<const PortOption*> given;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded) {
            // This comes before the path test, or the value in "-style fusion" would be taken for
            // the package path.
            if (const std::size_t length = ToolkitOptionLength(args, i)) {
                // The loop's own ++i covers the last of the skipped arguments.
                i += length - 1;
                continue;
            }
        }
        // After "--" everything lands here, which lets a path begin with dashes.
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (!result.packagePath) result.packagePath = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help") {
            // Parsing goes on after --help, so a bad option later in the line still throws.
            result.help = true;
            continue;
        }
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const PortOption* option = nullptr;
        for (const PortOption& p : kPortOptions)
            if (name == p.option) option = &p;
        if (!option) throw CommandLineError("unknown option " + name + " (try --help)");
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else {
            if (i + 1 >= args.size()) throw CommandLineError(name + " needs a port number from 1 to 65535");
            // The next argument is taken whatever it looks like: "--tftp-port --help" fails in
            // ParsePort.
            value = args[++i];
        }
        // When an option is repeated, the last value stays, but each one must be valid.
        result.*option->port = ParsePort(value, name);
        given.push_back(option);
    }
    // A variable counts only for a port no option gave; an empty one counts as not set.
    for (const PortOption& p : kPortOptions) {
        // The variable of a port already given is not even read, so a malformed one does no harm
        // then.
        if (std::find(given.begin(), given.end(), &p) != given.end()) continue;
        const std::optional<std::string> value = environment ? environment(p.variable) : std::nullopt;
        if (value && !value->empty()) result.*p.port = ParsePort(*value, p.variable);
    }
    return result;
}

const char* CommandLineUsage() {
    // The defaults are spelled out in this text and must be kept in step with kTelnetPort and
    // kTftpPort.
    return "usage: morvane [--telnet-port N] [--tftp-port N] [--] [PACKAGE.ini]\n"
           "  PACKAGE.ini        the package description file, shown in the first window\n"
           "  --telnet-port N    the router's telnet port (default 23; or MORVANE_TELNET_PORT)\n"
           "  --tftp-port N      the port this program serves the firmware files on\n"
           "                     (default 69; or MORVANE_TFTP_PORT)\n";
}
