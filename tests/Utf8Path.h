#pragma once
// Paths from and to the program's UTF-8 byte strings. On Windows a narrow std::filesystem path
// is read in the ANSI code page, so a test must not build one from UTF-8 text directly, or a
// Japanese name lands on disk garbled.

#include <filesystem>
#include <string>

inline std::filesystem::path U8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string U8String(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}
