// The Wine prefix the Windows tests run in stands for a Japanese Windows: Japanese locale and
// code page, and fonts that draw Japanese text where the windows ask for the Japanese system
// fonts (a missing font shows each character as a box, which no other test would notice).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Captions of the windows and the system's box buttons: kanji, hiragana, full-width katakana,
// half-width katakana and full-width Latin letters.
const wchar_t kJapanese[] = L"製品の選択インストール状況はいいいえｼﾘｱﾙﾎﾟｰﾄの設定ﾛｸﾞｲﾝＭＳ";

// The characters of `text` that the font drawn for `face` has no glyph for.
std::wstring MissingGlyphs(const LOGFONTW& face, const std::wstring& text) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HFONT font = ::CreateFontIndirectW(&face);
    HGDIOBJ old = ::SelectObject(dc, font);
    std::vector<WORD> glyphs(text.size());
    std::wstring missing;
    if (::GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                           GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
        missing = text;
    } else {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (glyphs[i] == 0xFFFF) missing += text[i];
    }
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::DeleteDC(dc);
    return missing;
}

LOGFONTW Face(const wchar_t* name, LONG height) {
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(f.lfFaceName, name, LF_FACESIZE);
    return f;
}

std::string Utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

TEST(JapaneseDesktop, LocaleAndCodePage) {
    EXPECT_EQ(::GetACP(), 932u);
    EXPECT_EQ(::GetOEMCP(), 932u);
    EXPECT_EQ(PRIMARYLANGID(::GetUserDefaultUILanguage()), LANG_JAPANESE);
    EXPECT_EQ(PRIMARYLANGID(LANGIDFROMLCID(::GetSystemDefaultLCID())), LANG_JAPANESE);
    EXPECT_EQ(PRIMARYLANGID(LANGIDFROMLCID(::GetUserDefaultLCID())), LANG_JAPANESE);
}

bool FontInstalled(const wchar_t* name) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    LOGFONTW want = Face(name, 0);
    bool found = false;
    ::EnumFontFamiliesExW(
        dc, &want, [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
            *reinterpret_cast<bool*>(found) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ::DeleteDC(dc);
    return found;
}

TEST(JapaneseDesktop, JapaneseSystemFontsAreInstalled) {
    // A program that looks the window font up by name (and falls back to another where it is
    // missing) finds it, under its Japanese and its Latin name.
    for (const wchar_t* name : {L"ＭＳ Ｐゴシック", L"MS PGothic", L"MS UI Gothic", L"ＭＳ ゴシック", L"MS Gothic"})
        EXPECT_TRUE(FontInstalled(name)) << Utf8(name) << " is not installed";
}

TEST(JapaneseDesktop, WindowFontsDrawJapanese) {
    // The windows' own font at its size, the names a program may ask for it by, and the
    // Japanese system's dialog fonts.
    for (const wchar_t* name : {L"ＭＳ Ｐゴシック", L"MS PGothic", L"MS UI Gothic", L"MS Shell Dlg", L"MS Shell Dlg 2",
                                L"ＭＳ ゴシック"}) {
        EXPECT_EQ(Utf8(MissingGlyphs(Face(name, -12), kJapanese)), "") << "in the font " << Utf8(name);
    }
}

TEST(JapaneseDesktop, SystemBoxAndCaptionFontsDrawJapanese) {
    // Message boxes draw their text and buttons in the message font, window titles in the
    // caption font.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    EXPECT_EQ(Utf8(MissingGlyphs(metrics.lfMessageFont, kJapanese)), "")
        << "in the message font " << Utf8(metrics.lfMessageFont.lfFaceName);
    EXPECT_EQ(Utf8(MissingGlyphs(metrics.lfCaptionFont, kJapanese)), "")
        << "in the caption font " << Utf8(metrics.lfCaptionFont.lfFaceName);
    LOGFONTW icon{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0));
    EXPECT_EQ(Utf8(MissingGlyphs(icon, kJapanese)), "") << "in the icon title font " << Utf8(icon.lfFaceName);
}

}  // namespace
