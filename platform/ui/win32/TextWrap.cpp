/*
 * Splits text at newlines, then fills each line greedily, measuring with the font in the device
 * context. WrapLines hands each non-empty paragraph to WrapParagraph, which asks CanBreakBetween
 * about neighbouring characters and steps back to the last allowed break. Lines collect in one
 * vector, in reading order.
 */
#include "platform/ui/win32/TextWrap.h"

#include <windows.h>

namespace {

bool IsWide(wchar_t c) { return c >= 0x2E80; }

bool ClosingMark(wchar_t c) {
    static const std::wstring marks = L"、。，．・：；？！ー）」』】〕〉》”’ぁぃぅぇぉっゃゅょァィゥェォッャュョ々,.:;?!)]}";
    return marks.find(c) != std::wstring::npos;
}

bool OpeningMark(wchar_t c) {
    static const std::wstring marks = L"（「『【〔〈《“‘([{";
    return marks.find(c) != std::wstring::npos;
}

int Width(HDC dc, const std::wstring& s, std::size_t from, std::size_t to) {
    SIZE size{};
    if (to > from) ::GetTextExtentPoint32W(dc, s.c_str() + from, static_cast<int>(to - from), &size);
    return size.cx;
}

void WrapParagraph(HDC dc, const std::wstring& p, int width, std::vector<std::wstring>& lines) {
    std::size_t start = 0;
    while (start < p.size()) {
        std::size_t end = start + 1;  // a line holds at least one character
        std::size_t lastBreak = std::wstring::npos;
        while (end < p.size() && Width(dc, p, start, end + 1) <= width) {
            if (CanBreakBetween(p[end - 1], p[end])) lastBreak = end;
            ++end;
        }
        // The loop stopped before testing the pair at end, so it is tested here. With room for
        // four characters, "ab cd" stops at end 4, falls back to the break at 3 and yields "ab",
        // then "cd". With no break found, end stays and the word is cut.
        if (end < p.size()) {
            if (CanBreakBetween(p[end - 1], p[end])) lastBreak = end;
            if (lastBreak != std::wstring::npos && lastBreak > start) end = lastBreak;
        }
        std::size_t cut = end;
        while (cut > start && p[cut - 1] == L' ') --cut;  // spaces at a break vanish
        lines.push_back(p.substr(start, cut - start));
        start = end;
        while (start < p.size() && p[start] == L' ') ++start;
    }
}

}  // namespace

// The mark rules come first and so override both spaces and wide characters. In a run of spaces
// between narrow letters, only the place after the last space counts.
bool CanBreakBetween(wchar_t a, wchar_t b) {
    if (ClosingMark(b) || OpeningMark(a)) return false;
    if (a == L' ' && b != L' ') return true;
    return IsWide(a) || IsWide(b);
}

std::vector<std::wstring> WrapLines(HDC__* dc, const std::wstring& text, int width) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find(L'\n', start);
        std::wstring p = text.substr(start, nl == std::wstring::npos ? std::wstring::npos : nl - start);
        if (!p.empty() && p.back() == L'\r') p.pop_back();
        // WrapParagraph adds nothing for an empty paragraph, so the blank line is added here;
        // empty text thus gives one empty line.
        if (p.empty())
            lines.emplace_back();
        else
            WrapParagraph(dc, p, width, lines);
        if (nl == std::wstring::npos) break;
        start = nl + 1;
    }
    return lines;
}
