// What an edit's key handler receives for a typed character, the same from every toolkit.

#include <gtest/gtest.h>

#include "platform/ui/FormSpec.h"

namespace {

TEST(FormSpec, TypedCharacterPassesEnterBackspaceAndAsciiAndMarksTheRest) {
    const struct {
        char32_t typed;
        int passed;
    } cases[] = {
        {U'\r', '\r'}, {U'\b', '\b'},  {U'1', '1'},    {U'.', '.'},    {U' ', ' '},   {U'~', '~'},
        {U'\t', -1},   {U'\x1b', -1},  {U'\x16', -1},  {U'\x7f', -1},  {U'\n', -1},   {U'\x80', 0x7F},
        {U'ａ', 0x7F}, {U'ｱ', 0x7F},  {U'\U0001F600', 0x7F},
    };
    for (const auto& c : cases) EXPECT_EQ(TypedCharacter(c.typed), c.passed) << static_cast<unsigned>(c.typed);
}

}  // namespace
