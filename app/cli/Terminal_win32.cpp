#include "Terminal.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "platform/text/WinText.h"

namespace {

// A console answers GetConsoleMode; files, pipes and NUL do not (NUL is a character device,
// which _isatty takes for a terminal).
bool IsConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

void Write(DWORD which, std::FILE* stream, const std::string& text) {
    if (IsConsole(which)) {
        // WriteConsoleW bypasses stdio, so text still buffered in the stream has to go out first
        // to keep the order.
        std::fflush(stream);
        const std::wstring wide = Utf8ToWide(text);
        HANDLE h = GetStdHandle(which);
        for (std::size_t at = 0; at < wide.size();) {
            DWORD n = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
            // A call may take fewer units than asked, so the position moves by n, and stopping at
            // n == 0 prevents an endless loop. 10000 units go out as 8192 and 1808.
            if (!WriteConsoleW(h, wide.data() + at, chunk, &n, nullptr) || n == 0) break;
            at += n;
        }
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

bool StdinIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }
bool StdoutIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }
int StdoutColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}
int StdoutRows() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
    return info.srWindow.Bottom - info.srWindow.Top + 1;
}

void WriteStdout(const std::string& text) { Write(STD_OUTPUT_HANDLE, stdout, text); }
void WriteStderr(const std::string& text) {
    std::fflush(stdout);
    Write(STD_ERROR_HANDLE, stderr, text);
}

std::optional<std::string> ReadStdinLine() {
    std::string line;
    if (StdinIsTerminal()) {
        // Read as UTF-16, up to the line end; an interrupt (Ctrl+C) ends the read with nothing.
        HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        std::wstring typed;
        for (;;) {
            wchar_t buf[256];
            DWORD n = 0;
            if (!ReadConsoleW(in, buf, 256, &n, nullptr) || n == 0) return std::nullopt;
            typed.append(buf, n);
            // A long line can arrive in pieces: 300 characters plus "\r\n" as 256 and 46 units.
            // Only the line end finishes it.
            if (typed.back() == L'\n') break;
        }
        while (!typed.empty() && (typed.back() == L'\n' || typed.back() == L'\r')) typed.pop_back();
        return WideToUtf8(typed.data(), static_cast<int>(typed.size()));
    }
    if (!std::getline(std::cin, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<std::string> ReadPasswordNoEcho(const std::string& prompt) {
    if (!StdinIsTerminal()) return std::nullopt;
    WriteStderr(prompt);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    const bool haveMode = GetConsoleMode(in, &mode) != 0;
    if (haveMode) SetConsoleMode(in, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    std::optional<std::string> line = ReadStdinLine();
    // Put back after a failed read too, since the mode belongs to the console and outlasts this
    // process.
    if (haveMode) SetConsoleMode(in, mode);
    // With echo off the Enter is not shown either, so the prompt's line is ended here.
    WriteStderr("\n");
    return line;
}
