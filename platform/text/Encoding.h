#pragma once
// The program holds its texts in UTF-8. Files written on Japanese Windows systems are in the
// system's ANSI code page instead, CP932 (Shift-JIS with the vendor extensions); these turn
// such bytes into UTF-8 through the system's own converter (iconv on POSIX,
// MultiByteToWideChar on Windows).

#include <optional>
#include <string>
#include <string_view>

// True when s is well-formed UTF-8: no stray or missing continuation bytes, no overlong forms,
// no surrogates, nothing past U+10FFFF. Plain ASCII is UTF-8.
bool IsValidUtf8(std::string_view s);

// The CP932 bytes in UTF-8; nothing when they are not valid CP932 (or no converter exists).
std::optional<std::string> Cp932ToUtf8(std::string_view bytes);
