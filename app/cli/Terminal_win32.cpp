#include "Terminal.h"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

bool StdinIsTerminal() { return _isatty(_fileno(stdin)) != 0; }
bool StdoutIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

std::optional<std::string> ReadStdinLine() {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<std::string> ReadPasswordNoEcho(const std::string& prompt) {
    if (!StdinIsTerminal()) return std::nullopt;
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    const bool haveMode = GetConsoleMode(in, &mode) != 0;
    if (haveMode) SetConsoleMode(in, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    std::optional<std::string> line = ReadStdinLine();
    if (haveMode) SetConsoleMode(in, mode);
    std::fputs("\n", stderr);
    return line;
}
