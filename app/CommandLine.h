#pragma once
// What the program is started with: the package description file, and the ports of a lab.
// The router's telnet port and the TFTP server's port are 23 and 69; a lab with a simulated
// router on a high loopback port moves them with options or environment variables, so that
// nothing needs a privilege:
//   morvane [--telnet-port N] [--tftp-port N] [--] [PACKAGE.ini]
//   MORVANE_TELNET_PORT=N, MORVANE_TFTP_PORT=N (an option given wins over its variable)
// The package path is the first argument that is no option; later ones are not used. The
// options are read before the window toolkit starts, so that --help and a bad option end the
// program the same way with or without a display; the toolkit's own options (-platform NAME,
// -style NAME, -reverse, ...) are passed over here and left to it.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text/ProgramArguments.h"

struct CommandLine {
    static constexpr std::uint16_t kTelnetPort = 23;
    static constexpr std::uint16_t kTftpPort = 69;

    std::optional<std::string> packagePath;
    std::uint16_t telnetPort = kTelnetPort;
    std::uint16_t tftpPort = kTftpPort;
    bool help = false;  // --help: print Usage() and end
};

// A bad option or value; what() says which, in words an operator understands.
class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value of an environment variable, nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// args: the arguments after the program's name. Throws CommandLineError.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const EnvironmentLookup& environment = EnvironmentVariable);

const char* CommandLineUsage();
