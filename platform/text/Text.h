#pragma once
// The 1-based text primitives every parser of router replies and profile files is written
// with. Their edge behaviour is part of the results, so there is exactly one copy of them.

#include <string>
#include <string_view>

namespace text {

// Position of the first occurrence of sub in s, 1-based; 0 when absent (or sub is empty).
int Pos(std::string_view sub, std::string_view s);
// Up to n characters from position i; i below 1 counts as 1; i past the end or n <= 0 give "".
std::string Copy(std::string_view s, int i, int n);
// Position of the last character of s found in delimiters; 0 when none.
int LastDelimiter(std::string_view delimiters, std::string_view s);
// Remove leading (TrimLeft), trailing (TrimRight) or both characters of code 0x20 or lower.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// ASCII A-Z to a-z; every other byte unchanged.
std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);
inline int Length(std::string_view s) { return static_cast<int>(s.size()); }

}  // namespace text
