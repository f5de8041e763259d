#include "uGblMthod.h"

#include <algorithm>
#include <array>

#include "console/ReceivedLineEnds.h"
#include "platform/text/Text.h"

using text::Copy;
using text::LastDelimiter;
using text::Length;
using text::LowerCase;
using text::Pos;
using text::Trim;
using text::TrimLeft;

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The text from 1-based position p to its end, without copying. Parsers that consume a reply
// line by line advance a view so that long replies stay linear.
std::string_view From(std::string_view s, int p) {
    if (p < 1) p = 1;
    if (p > Length(s)) return {};
    return s.substr(static_cast<std::size_t>(p - 1));
}

bool IsDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A decimal number of any length, leading zeros dropped, so that numbers compare without
// overflow: first by length, then digit by digit.
std::string_view Significant(std::string_view digits) {
    std::size_t i = 0;
    while (i + 1 < digits.size() && digits[i] == '0') ++i;
    return digits.substr(i);
}

int CompareNumbers(std::string_view a, std::string_view b) {
    a = Significant(a);
    b = Significant(b);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The three numbers of a version text, as digit strings; false when a part is not a number.
bool SplitVersion(std::string_view v, std::array<std::string, 3>& parts) {
    parts = {"0", "0", ""};
    std::string rest(v);
    for (int i = 0; i < 2; ++i) {
        int d = Pos(".", rest);
        if (d == 0) break;
        parts[static_cast<std::size_t>(i)] = Trim(Copy(rest, 1, d - 1));
        rest = Copy(rest, d + 1, Length(rest) - d);
    }
    parts[2] = Trim(rest);
    for (const auto& p : parts)
        if (!IsDigits(p)) return false;
    return true;
}

// One line of "sh sys" starting at the first occurrence of label, without its CR LF; empty
// when the label is absent or no CR LF ends the line.
std::string SysInfoLine(std::string_view text, std::string_view label) {
    int p = Pos(label, text);
    if (p == 0) return {};
    std::string_view rest = From(text, p);
    int e = Pos(kCrLf, rest);
    return e == 0 ? std::string() : Copy(rest, 1, e - 1);
}

// The 8 characters that follow the line's first ": " (from position 2 when there is no ":").
std::string SysInfoValue(std::string_view line) {
    int c = Pos(":", line);
    return Copy(line, c + 2, 8);
}

std::string ProductName(std::string_view text) {
    if (Pos("SysDescription", text) == 0) return {};
    std::string_view rest = text;
    for (int i = 0; i < 3; ++i) {
        int b = Pos(kCrLf, rest);
        if (b == 0) return {};  // there is no fourth line to read the model from
        rest = From(rest, b + 2);
    }
    int b = Pos(kCrLf, rest);
    std::string line = b == 0 ? std::string(rest) : Copy(rest, 1, b + 1);
    // Each word goes with the blanks after it; only blanks: a tab or a control byte is part
    // of the next word.
    for (int i = 0; i < 2; ++i) {
        int s = Pos(" ", line);
        std::string_view rest = From(line, s + 1);
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        line = std::string(rest);
    }
    int s = Pos(" ", line);
    return s == 0 ? std::string() : Copy(line, 1, s - 1);
}

}  // namespace

std::string TGlobalMethod::NormalizeLineEnds(std::string_view text) {
    ReceivedLineEnds ends;
    std::string out = ends.Next(text);
    return out + ends.Flush();
}

int TGlobalMethod::PosFrom(std::string_view sub, std::string_view text, int from) {
    if (from < 1) from = 1;
    if (from > Length(text)) return 0;
    int p = Pos(sub, From(text, from));
    return p == 0 ? 0 : p + from - 1;
}

bool TGlobalMethod::IsValidIPAddress(std::string_view text) {
    int dots = 0;
    for (char c : text)
        if (c == '.') ++dots;
    if (dots != 3) return false;
    if (Pos("..", text) != 0) return false;
    if (text == "0.0.0.0") return false;
    bool allZero = true;
    std::string_view rest = text;
    for (int i = 0; i < 4; ++i) {
        int d = Pos(".", rest);
        std::string_view part = d == 0 ? rest : rest.substr(0, static_cast<std::size_t>(d - 1));
        rest = d == 0 ? std::string_view() : From(rest, d + 1);
        if (!IsDigits(part) || CompareNumbers(part, "255") > 0) return false;
        if (Significant(part) != "0") allZero = false;
    }
    return !allZero;
}

std::string TGlobalMethod::ParseFileList(std::string_view listing, std::string_view releaseFile,
                                         std::string_view patchFile) {
    // Only what follows the column heading; the reply's last character is dropped with it. A
    // reply without the heading ("No files found.") lists nothing: whatever else it holds (the
    // echo of the command, a prompt that came late) is no file line, and a name taken from it
    // would be deleted from the router.
    int f = Pos("Filename", listing);
    if (f == 0) return {};
    std::string_view text = listing.substr(static_cast<std::size_t>(f - 1), listing.size() - f);

    // The heading and the rule line under it.
    for (int i = 0; i < 2; ++i) {
        int b = Pos(kCrLf, text);
        text = From(text, b == 0 ? 2 : b + 2);
    }

    const bool patchOnly = releaseFile.empty() && !patchFile.empty();
    std::string result;
    // The last line, the one without CR LF (normally the prompt), is never examined.
    for (int b = Pos(kCrLf, text); b != 0; b = Pos(kCrLf, text)) {
        std::string low = LowerCase(text.substr(0, static_cast<std::size_t>(b + 1)));
        text = From(text, b + 2);
        // The name ends at the first blank; the line's own CR ends it at the latest. A line that
        // starts with a blank names nothing, and an empty name must never reach "del file=".
        std::size_t n = 0;
        while (n < low.size() && static_cast<unsigned char>(low[n]) > 0x20) ++n;
        if (n == 0) continue;
        // The kind is read from the name itself, not from anywhere in the line: a file of
        // another kind whose line mentions one ("notes.txt ... from 26-262.PAZ"), or a name cut
        // short by a stray blank ("vx5-24 .hlp"), is no old firmware file and stays on the router.
        const std::string_view name(low.data(), n);
        const bool rez = Pos(".rez", name) != 0;
        const bool firmware = rez || Pos(".paz", name) != 0 || Pos(".pat", name) != 0 ||
                              Pos(".hlp", name) != 0 || Pos(".rsc", name) != 0;
        if (!firmware || (patchOnly && rez)) continue;
        result.append(name);
        result.append(kCrLf);
    }
    return result;
}

bool TGlobalMethod::HasSecOffPrivilege(std::string_view reply, std::string_view userName) {
    std::string key = "Username: ";
    key.append(userName);
    std::string t(reply);
    int p = Pos(key, reply);
    if (p != 0) t = Copy(reply, p, Length(reply) - p);
    int q = Pos("Privilege: ", t);
    if (q != 0) t = Copy(t, q, Length(t) - q);
    int g = Pos("  ", t);
    t = g == 0 ? std::string() : Copy(t, 1, g - 1);
    return Pos("Sec Off", t) != 0;
}

std::string TGlobalMethod::GetSystemValue(std::string_view text, std::string_view key) {
    if (key == "version") {
        std::string v = SysInfoValue(SysInfoLine(text, "Release Version"));
        int h = Pos("-", v);
        return h == 0 ? std::string() : Copy(v, 1, h - 1);
    }
    if (key == "patch") {
        std::string v = SysInfoValue(SysInfoLine(text, "Software Version"));
        int h = Pos("-", v);
        return h == 0 ? Copy(v, 1, 2) : Copy(v, h + 1, 2);
    }
    if (key == "product") return ProductName(text);
    if (key == "memory") {
        int p = Pos("DRAM", text);
        if (p == 0) return {};
        return TrimLeft(Copy(text, p + 6, 6));
    }
    return {};
}

std::string TGlobalMethod::GetLoadStatus(std::string_view text) {
    int p = Pos("Status", text);
    if (p == 0) return {};
    std::string_view t = From(text, p);
    int d = Pos(". ", t);
    int e = PosFrom(kCrLf, t, d + 2);
    return Copy(t, d + 2, e - (d + 2));
}

std::string TGlobalMethod::GetFlashFileSize(std::string_view fileName, std::string_view listing) {
    int p = Pos(fileName, listing);
    if (p == 0) return {};
    std::string_view t = From(listing, p);
    int f = Pos("flash", t);
    std::string rest = TrimLeft(From(t, f + 5));
    // The size ends at the first blank, the line end included, so that a size ending its line
    // does not run into the next one. Without a blank the number may still be arriving.
    std::size_t n = 0;
    while (n < rest.size() && static_cast<unsigned char>(rest[n]) > 0x20) ++n;
    return n == rest.size() ? std::string() : rest.substr(0, n);
}

std::string TGlobalMethod::GetFlashInfoValue(std::string_view text, std::string_view key) {
    int p = Pos(key, text);
    if (p == 0) return {};
    std::string_view t = From(text, p);
    t = t.substr(0, t.size() - 1);  // up to the text's last character, that one excluded
    int c = Pos(kCrLf, t);
    std::string line = Copy(t, 1, c);  // ends with its CR; empty without a CR LF
    int d = LastDelimiter(".", line);
    return TrimLeft(Copy(line, d + 1, Length(line) - d - 1));
}

int TGlobalMethod::CompareVersion(std::string_view a, std::string_view b) {
    std::array<std::string, 3> va, vb;
    bool okA = SplitVersion(a, va);
    bool okB = SplitVersion(b, vb);
    if (!okA || !okB) return -1;
    for (std::size_t i = 0; i < 3; ++i) {
        int c = CompareNumbers(va[i], vb[i]);
        if (c != 0) return c;
    }
    return 0;
}
