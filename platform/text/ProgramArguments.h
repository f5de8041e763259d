#pragma once
// What a program was started with, as UTF-8: its arguments and an environment variable. On
// Windows they are read in UTF-16 rather than in the ANSI code page, so that a package in a
// folder named outside that code page, or a password with such letters, arrives intact.

#include <optional>
#include <string>
#include <vector>

// The arguments after the program's name.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// The value of the environment variable name; nothing when it is not set.
std::optional<std::string> EnvironmentVariable(const std::string& name);
