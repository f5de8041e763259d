#include "platform/text/Encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(Encoding, Utf8IsToldFromOtherBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"empty", "", true},
        {"ASCII", "RelFile=vx5-240.rez\r\n", true},
        {"Japanese in UTF-8", "表示|VX500 ｱｲ", true},
        {"four-byte form", "\xF0\x9F\x98\x80", true},
        {"Shift-JIS kanji", "\x95\x5C\x8E\xA6", false},
        {"Shift-JIS half-width katakana", "\xB1\xB2", false},
        {"cut-off sequence", "\xE8\xA1", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.utf8) << c.what;
}

TEST(Encoding, Cp932BecomesUtf8) {
    EXPECT_EQ(Cp932ToUtf8(""), "");
    EXPECT_EQ(Cp932ToUtf8("VX500"), "VX500");
    // 0x5C and 0x7C as second bytes stay parts of their characters.
    EXPECT_EQ(Cp932ToUtf8("\x95\x5C\x8E\xA6|\x83\x7C"), "表示|ポ");
    EXPECT_EQ(Cp932ToUtf8("\xB1\xB2\xDE"), "ｱｲﾞ");
    // The vendor extensions that plain Shift-JIS lacks: a circled digit and a numeric Roman one.
    EXPECT_EQ(Cp932ToUtf8("\x87\x40\x87\x54"), "①Ⅰ");
    EXPECT_EQ(Cp932ToUtf8("\x81"), std::nullopt) << "a lead byte without its second";
    EXPECT_EQ(Cp932ToUtf8("\x81\x20"), std::nullopt) << "a pair CP932 does not define";
}

}  // namespace
