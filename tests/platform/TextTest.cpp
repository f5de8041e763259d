/*
 * Checks string helpers that count positions from 1, where 0 means not found. Copy takes a start
 * below 1 as 1 without shortening the length, so -5 and 3 give the first three characters.
 */
#include <gtest/gtest.h>

#include "platform/text/Text.h"

using namespace text;

TEST(Text, PrimitivesFollowTheOneBasedRules) {
    EXPECT_EQ(Pos("b", "abcb"), 2);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
    EXPECT_EQ(Copy("abcdef", -5, 3), "abc");
    EXPECT_EQ(Copy("abcdef", 5, 10), "ef");
    EXPECT_EQ(Copy("abcdef", 7, 1), "");
    EXPECT_EQ(Copy("abcdef", 2, 0), "");
    EXPECT_EQ(Copy("abcdef", 2, -1), "");
    EXPECT_EQ(LastDelimiter(".", "a.b.c"), 4);
    EXPECT_EQ(LastDelimiter(".:", "abc"), 0);
    EXPECT_EQ(Trim(std::string("\x01 \tab c\r\n", 9)), "ab c");
    EXPECT_EQ(TrimLeft("  ab  "), "ab  ");
    EXPECT_EQ(LowerCase("AbZ\xC4"), "abz\xC4");
}
