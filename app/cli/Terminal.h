#pragma once
// The terminal morvane-cli runs in: whether there is one, text written to it, a typed line,
// and a password typed without echo. Texts are UTF-8 throughout; a Windows console gets and
// gives UTF-16, so that Japanese shows and can be typed whatever the console's code page.

#include <optional>
#include <string>

// Only a terminal (a console on Windows) counts: not a file, a pipe or the null device.
bool StdinIsTerminal();
bool StdoutIsTerminal();
// Columns of the terminal standard output goes to; 0 when there is none or it does not say.
int StdoutColumns();
// Rows of that terminal; 0 when there is none or it does not say.
int StdoutRows();
// Writes to standard output or standard error and flushes.
void WriteStdout(const std::string& text);
void WriteStderr(const std::string& text);
// One line from standard input without its line end; nothing at the end of input.
std::optional<std::string> ReadStdinLine();
// Shows prompt on the terminal and reads a line with echo off; nothing when there is no
// terminal or the input ended.
std::optional<std::string> ReadPasswordNoEcho(const std::string& prompt);
