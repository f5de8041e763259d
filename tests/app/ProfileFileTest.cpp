/*
 * Checks the INI reader on texts held in memory: which value a section and key yield, how it is
 * trimmed, unquoted and cut, and how a boolean is taken from it. Each row of the tables builds a
 * ProfileFile from a whole file text, asks for one value and compares it, with the default telling
 * apart what was found from what was not.
 */
#include "app/ProfileFile.h"

#include <gtest/gtest.h>

namespace {

struct StringCase {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;
};

class ProfileString : public testing::TestWithParam<StringCase> {};

TEST_P(ProfileString, ReadsAsTheProfileInterfaceDoes) {
    const StringCase& c = GetParam();
    // The text <def> occurs in no file of the table, so getting it back means that the key was not
    // found; an empty value comes back as an empty string instead.
    EXPECT_EQ(ProfileFile(c.file).ReadString(c.section, c.key, "<def>"), c.expected) << c.what;
}

const std::string k3000(3000, 'x');

// Lookups stop at the first match. Two equal sections are not merged: B stands in the second one
// and is reported missing. Quotes go as a single matching outer pair, so two pairs lose one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileString,
    testing::Values(
        StringCase{"plain", "[Version]\r\nVersion=2.4.0\r\n", "Version", "Version", "2.4.0"},
        StringCase{"names in other letter case", "[vErSiOn]\nVERSION=2.4.0\n", "Version", "version", "2.4.0"},
        StringCase{"blanks around key and value", "[S]\n  Key \t=   a b c  \t\r\n", "S", "Key", "a b c"},
        StringCase{"double quotes", "[S]\nKey=\" spaced \"\n", "S", "Key", " spaced "},
        StringCase{"single quotes", "[S]\nKey='x'\n", "S", "Key", "x"},
        StringCase{"only one pair of quotes", "[S]\nKey=\"\"x\"\"\n", "S", "Key", "\"x\""},
        StringCase{"unmatched quotes stay", "[S]\nKey=\"x'\n", "S", "Key", "\"x'"},
        StringCase{"a lone quote stays", "[S]\nKey=\"\n", "S", "Key", "\""},
        StringCase{"missing key gives the default", "[S]\nOther=1\n", "S", "Key", "<def>"},
        StringCase{"missing section gives the default", "[T]\nKey=1\n", "S", "Key", "<def>"},
        StringCase{"empty value is a value", "[S]\nKey=\n", "S", "Key", ""},
        StringCase{"a key without = has the empty value", "[S]\nKey\n", "S", "Key", ""},
        StringCase{"comment lines are skipped", "[S]\n;Key=1\nKey=2\n", "S", "Key", "2"},
        StringCase{"first of two equal keys wins", "[S]\nKey=1\nkey=2\n", "S", "Key", "1"},
        StringCase{"first of two equal sections wins", "[S]\nA=1\n[s]\nA=2\nB=3\n", "S", "B", "<def>"},
        StringCase{"keys before any section belong to none", "Key=1\n[S]\n", "S", "Key", "<def>"},
        StringCase{"section names with blanks", "[Patch Level]\nPatch=3\n", "patch level", "PATCH", "3"},
        StringCase{"value of 3000 characters is cut at 2047", "[S]\nKey=" + k3000 + "\n", "S", "Key",
                   std::string(2047, 'x')},
        StringCase{"= inside the value stays", "[S]\nKey=a=b\n", "S", "Key", "a=b"},
        StringCase{"lone LF and last line without end", "[S]\nA=1\nKey=last", "S", "Key", "last"},
        StringCase{"UTF-8 byte order mark before the first section", "\xEF\xBB\xBF[S]\nKey=1\n", "S", "Key",
                   "1"},
        // Shift-JIS bytes, among them 0x5C and 0x7C as second bytes, pass through untouched.
        StringCase{"Shift-JIS bytes pass through", "[S]\n; \x83\x7C\x83\x5C\nKey=\x95\x5C\x8E\xA6\n", "S",
                   "Key", "\x95\x5C\x8E\xA6"}));

// The whole value must be an integer: an optional sign, then decimal digits, or hexadecimal ones
// after 0x or $. Anything left over, as in 1x or 1.0, makes it false, and so does a value of zero
// such as 0x0 or -0.
TEST(ProfileBool, IntegerRule) {
    struct Case {
        const char* value;
        bool expected;
    } cases[] = {
        {"1", true},   {"0x1", true},  {"0X1", true},  {"$1", true},  {"-1", true},   {"0x0A", true},
        {"$ff", true}, {"+2", true},   {"0", false},   {"", false},   {"yes", false}, {"true", false},
        {"0x", false}, {"$", false},   {"1x", false},  {"0x0", false}, {"-0", false}, {"1.0", false},
        {"$g", false}, {"00", false},
    };
    for (const Case& c : cases) {
        ProfileFile ini(std::string("[Old Firm Delete]\nnotdelete=") + c.value + "\n");
        EXPECT_EQ(ini.ReadBool("Old Firm Delete", "notdelete", false), c.expected) << '"' << c.value << '"';
    }
    // A missing key hands back the caller's default, so both defaults are tried.
    EXPECT_FALSE(ProfileFile("").ReadBool("Old Firm Delete", "notdelete", false));
    EXPECT_TRUE(ProfileFile("").ReadBool("Old Firm Delete", "notdelete", true));
}

}  // namespace
