/*
 * Reaches the terminal through isatty, ioctl and termios, and reads and writes through the
 * buffered standard streams. Password entry switches echo off around an ordinary ReadStdinLine.
 */
#include "Terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
int StdoutColumns() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}
int StdoutRows() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_row;
}

void WriteStdout(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
void WriteStderr(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

std::optional<std::string> ReadStdinLine() {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    // Input with CR LF line ends would otherwise leave a CR at the end of the answer.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<std::string> ReadPasswordNoEcho(const std::string& prompt) {
    if (!StdinIsTerminal()) return std::nullopt;
    // Standard error, so the prompt does not end up in redirected standard output.
    WriteStderr(prompt);
    termios old{};
    const bool haveOld = tcgetattr(STDIN_FILENO, &old) == 0;
    if (haveOld) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Still echoes the Enter key's line end, so later output starts on a new row.
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::optional<std::string> line = ReadStdinLine();
    // Reached at the end of input too, since ReadStdinLine then returns nothing.
    if (haveOld) tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    return line;
}
