#pragma once
// The terminal morvane-cli runs in: whether there is one, a typed line, and a password typed
// without echo.

#include <optional>
#include <string>

bool StdinIsTerminal();
bool StdoutIsTerminal();
// One line from standard input without its line end; nothing at the end of input.
std::optional<std::string> ReadStdinLine();
// Shows prompt on the terminal and reads a line with echo off; nothing when there is no
// terminal or the input ended.
std::optional<std::string> ReadPasswordNoEcho(const std::string& prompt);
