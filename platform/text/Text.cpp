/*
 * Implements 1-based string helpers over the 0-based string_view, with 0 standing for "not found".
 * The trimming and case functions work on single bytes and leave those from 0x80 up alone, so
 * UTF-8 letters survive.
 */
#include "platform/text/Text.h"

namespace text {

int Pos(std::string_view sub, std::string_view s) {
    if (sub.empty()) return 0;
    auto p = s.find(sub);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string Copy(std::string_view s, int i, int n) {
    if (i < 1) i = 1;
    // Must come before substr, which throws when the start lies past the end. Copy("abc", 2, 5)
    // passes and gives "bc".
    if (n <= 0 || i > Length(s)) return {};
    return std::string(s.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(n)));
}

int LastDelimiter(std::string_view delimiters, std::string_view s) {
    auto p = s.find_last_of(delimiters);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// Without the cast, bytes from 0x80 up would be negative where char is signed, and count as blank.
static bool Blank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string TrimLeft(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && Blank(s[b])) ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && Blank(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

}  // namespace text
