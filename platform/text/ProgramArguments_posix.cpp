/*
 * Hands over arguments and environment values byte for byte, without converting or checking them.
 */
#include "platform/text/ProgramArguments.h"

#include <cstdlib>

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

std::optional<std::string> EnvironmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // A variable set to nothing is not null and gives an empty string.
    if (!value) return std::nullopt;
    return std::string(value);
}
