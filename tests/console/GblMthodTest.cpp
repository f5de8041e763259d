#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/uGblMthod.h"
#include "tests/console/RouterReplySamples.h"

using G = TGlobalMethod;

namespace {

// The text from the first occurrence of marker on, as the install sequence hands it over.
std::string From(const std::string& text, const std::string& marker) {
    auto p = text.find(marker);
    // The marker itself stays at the front of the result. Without the npos check substr would
    // throw out_of_range; an absent marker gives an empty text instead, and the expectations on
    // its fields then fail one by one.
    return p == std::string::npos ? std::string() : text.substr(p);
}

}  // namespace

TEST(NormalizeLineEnds, EveryLineBreakBecomesCrLf) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a\r\n\rb", "a\r\n\r\nb"},
        {"\n", "\r\n"},
        {"a\nb", "a\r\nb"},  // a lone LF ends its line
        {"a\r", "a\r\n"},
        {"\r", "\r\n"},
        {"a\n\rb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"\r\r", "\r\n\r\n"},
        {"a\r\n\n\nb", "a\r\n\r\n\r\nb"},
        {"a\r\r\nb", "a\r\nb"},
        {"", ""},
        {"plain", "plain"},
        {std::string("a\0\rb", 4), std::string("a\0\r\nb", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(G::NormalizeLineEnds(c.in), c.out);
        EXPECT_EQ(G::NormalizeLineEnds(c.out), c.out);
    }
}

// Positions count from 1 and 0 means not found. The answer counts from the start of the text, not
// from the start of the search: "b" in "abcb" from 3 is 4, not 2. An empty sub is never found, and
// INT_MIN and INT_MAX check that arithmetic on from does not overflow.
TEST(PosFrom, SearchesFromAPositionAndAnswersInWholeTextPositions) {
    struct Case {
        std::string sub, text;
        int from, pos;
    } cases[] = {
        {"c", "abc", 3, 3},  // from equal to the length finds the last character
        {"c", "abc", 4, 0},  // one past the end
        {"b", "abcb", 1, 2},      {"b", "abcb", 3, 4},      {"\r\n", "a\r\nb\r\nc", 4, 5},
        {"ab", "abab", 2, 3},     {"x", "abc", 1, 0},       {"", "abc", 1, 0},
        {"a", "", 1, 0},          {"a", "abc", 0, 1},  // a from below 1 searches the whole text
        {"a", "abc", INT_MIN, 1}, {"a", "abc", INT_MAX, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sub + " in " + c.text + " from " + std::to_string(c.from));
        EXPECT_EQ(G::PosFrom(c.sub, c.text, c.from), c.pos);
    }
}

TEST(IsValidIPAddress, AcceptsFourPartsUpTo255NotAllZero) {
    // Parts are judged by their value, not by their number of digits, so leading zeros are
    // accepted even in a part of 26 digits.
    for (const char* ok : {"192.168.1.1", "127.0.0.1", "255.255.255.255", "0.0.0.1", "1.0.0.0", "010.0.0.1",
                           "0001.2.3.4", "00000000000000000000000255.1.1.1"}) {
        EXPECT_TRUE(G::IsValidIPAddress(ok)) << ok;
    }
    // The all-zero address is refused however its zeros are written. The part of twenty nines does
    // not fit in 64 bits, so it must be refused rather than wrap into the range or throw. Signs,
    // blanks, hex digits and a trailing line end are not skipped either.
    for (const char* bad : {"0.0.0.0",
                            "00.0.0.0",
                            "000.00.0.0",
                            "1.2.3",
                            "1..2.3",
                            "1.2.3.4.5",
                            "256.1.1.1",
                            "1.2.3.256",
                            ".1.2.3",
                            "1.2.3.",
                            "",
                            "...",
                            "a.b.c.d",
                            "1.2.3.-4",
                            "+1.2.3.4",
                            " 1.2.3.4",
                            "1.2.3.4 ",
                            "1.2.3.0x1",
                            "99999999999999999999.1.1.1",
                            "1.2.3.4\r\n"}) {
        EXPECT_FALSE(G::IsValidIPAddress(bad)) << bad;
    }
}

namespace {

// Extensions come in mixed case to check that kinds are matched without regard to case. The text
// ends in a prompt with no line end, as a complete reply does.
const std::string kMixedListing =
    "sh file\r\n"
    "\r\n"
    "Filename        Device     Size     Created              Locks\r\n"
    "-----------------------------------------------------------------\r\n"
    "27-271.REZ      flash      3456789  14-Mar-2003 09:12:44    0\r\n"
    "27-271.paz      flash       123456  14-Mar-2003 09:13:01    0\r\n"
    "boot.cfg        flash         1024  01-Jan-2003 00:00:12    0\r\n"
    "Help27.HLP      flash        88012  14-Mar-2003 09:13:40    0\r\n"
    "prefs.Rsc       flash          256  14-Mar-2003 09:13:41    0\r\n"
    "fix.pat         flash          512  14-Mar-2003 09:13:42    0\r\n"
    "notes.txt       flash          120  from 26-262.PAZ notes    0\r\n"
    "-----------------------------------------------------------------\r\n"
    "\r\n"
    "Manager > ";

}  // namespace

// The names come back lower-cased, each followed by CR LF. Whether ".rez" files are listed depends
// on the two package names: they are left out only when the release is empty and the patch is not.
TEST(ParseFileList, ListsOldFirmwareNamesLowerCasedInListingOrder) {
    // notes.txt's line mentions a ".PAZ" but the file is of no old kind: it stays.
    const std::string all = "27-271.rez\r\n27-271.paz\r\nhelp27.hlp\r\nprefs.rsc\r\nfix.pat\r\n";
    const std::string noRez = "27-271.paz\r\nhelp27.hlp\r\nprefs.rsc\r\nfix.pat\r\n";
    struct Case {
        const char* release;
        const char* patch;
        std::string names;
    } cases[] = {
        {"27-282.rez", "", all},
        {"27-282.rez", "27-282.paz", all},  // with a release file ".rez" goes whatever the patch
        {"", "", all},
        {"", "27-282.paz", noRez},  // a patch-only package keeps the installed release
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.release) + " / " + c.patch);
        EXPECT_EQ(G::ParseFileList(kMixedListing, c.release, c.patch), c.names);
    }
}

// File lines count only below the "Filename" heading and its rule, and a name ends at the first
// blank, tab, control byte or line end. The kind is judged on that cut name: "vx5-24 .hlp" gives
// "vx5-24", which has no extension. When the text ends right after a file line, cutting its last
// character removes the LF, so "f.rez flash 1" becomes the last line and is not examined. In the
// other rows the ">" is what gets cut.
TEST(ParseFileList, EdgesOfTheListing) {
    struct Case {
        const char* what;
        std::string listing, names;
    } cases[] = {
        {"sample reply", samples::kShFileRez, "27-271.rez\r\n"},
        {"no files", samples::kShFileNone, ""},
        {"no heading: nothing is a file line", "a.rez x\r\nb.rez x\r\nc.rez x\r\n>", ""},
        {"no heading: a late prompt before the echo names nothing",
         "Manager > sh file=*.rsc\r\n\r\nNo files found.\r\n\r\nManager > ", ""},
        {"heading: the echo before it is ignored", "sh file=*.rez\r\nFilename\r\n--\r\nd.rez x\r\n>",
         "d.rez\r\n"},
        {"the last line is never examined", "Filename\r\n--\r\n>e.rez flash 1", ""},
        {"with a heading the reply's last character is cut", "Filename\r\n--\r\nf.rez flash 1\r\n", ""},
        {"too short to hold a file line", "a.rez", ""},
        {"name cut at a tab", "Filename\r\n--\r\ng.rez\tflash 1\r\n>", "g.rez\r\n"},
        {"name without a blank ends at the line end", "Filename\r\n--\r\nh.rez\r\n>", "h.rez\r\n"},
        {"a line starting with a blank names nothing", "Filename\r\n--\r\n  i.rez flash 1\r\n>", ""},
        {"a name cut short by a blank is of no kind", "Filename\r\n--\r\nvx5-24 .hlp flash 9\r\n>", ""},
        {"a name cut short by a control byte is of no kind", "Filename\r\n--\r\nold-2\x01.rez flash 9\r\n>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A release name with an empty patch keeps ".rez" among the wanted kinds, so an empty
        // result here comes from the listing and not from the package.
        EXPECT_EQ(G::ParseFileList(c.listing, "r.rez", ""), c.names);
    }
}

// The privilege runs from its label to the next two spaces, and a line end does not stop it. "Sec
// Off\r\n  Telnet" therefore counts, because the indent of the next line is the gap, while the
// same reply without the indent gives false.
TEST(HasSecOffPrivilege, ReadsThePrivilegeUpToTheTwoSpaceGap) {
    struct Case {
        const char* what;
        std::string reply, user;
        bool secOff;
    } cases[] = {
        {"sample reply", samples::kShUser, "manager", true},
        {"manager privilege",
         "Username: manager (Manager Account)\r\n  Status: enabled     Privilege: Manager      "
         "Telnet: yes\r\n\r\nManager > ",
         "manager", false},
        {"no two-space gap after the privilege", "Username: sec\r\nPrivilege: Sec Off\r\nTelnet: yes\r\n>",
         "sec", false},
        {"gap only in the next line", "Username: sec\r\nPrivilege: Sec Off\r\n  Telnet: yes\r\n>", "sec",
         true},
        {"Sec Off after the gap does not count",
         "Username: sec\r\n  Privilege: User     Note: Sec Off  \r\n>", "sec", false},
        {"empty reply", "", "manager", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(G::HasSecOffPrivilege(c.reply, c.user), c.secOff);
    }
}

TEST(GetSystemValue, ReadsEachFieldOfARealisticReply) {
    const std::string sys = samples::kShSys;
    // "product" counts lines from the start of the text it is given, so the text must begin at
    // "System Status". "version" and "memory" are found by their labels and read the same from the
    // whole reply.
    const std::string status = From(sys, "System Status");
    EXPECT_EQ(G::GetSystemValue(status, "product"), "VX300-20");
    EXPECT_EQ(G::GetSystemValue(status, "version"), "2.7.1");
    EXPECT_EQ(G::GetSystemValue(status, "patch"), "03");
    EXPECT_EQ(G::GetSystemValue(status, "memory"), "16384");
    EXPECT_EQ(G::GetSystemValue(sys, "version"), "2.7.1");
    EXPECT_EQ(G::GetSystemValue(sys, "memory"), "16384");
    // The whole reply has the echo and an empty line first: its fourth line is the board heading.
    EXPECT_EQ(G::GetSystemValue(sys, "product"), "Bay");
    // Keys are case-sensitive, and an unknown key gives an empty value rather than an error.
    EXPECT_EQ(G::GetSystemValue(status, "Version"), "");
    EXPECT_EQ(G::GetSystemValue(status, "model"), "");
}

// Version and patch are read from the 8 characters after their label. "2.7.1-03" just fits;
// "2.10.0-01" is cut to "2.10.0-0", which leaves the patch "0"; "12.10.10-01" loses its '-' and
// gives no version. Without a '-' the patch is the first two characters, "2.". The product is the
// third word of the fourth line, it needs a space after it, and only spaces part the words.
TEST(GetSystemValue, EdgesOfEachField) {
    struct Case {
        const char* what;
        std::string text, key, value;
    } cases[] = {
        {"version without '-' in its 8 characters", "Release Version : 12.10.10-01\r\n", "version", ""},
        {"version followed by a date", "Release Version : 2.7.1 14-Mar-2003\r\n", "version", ""},
        {"version without a line end", "Release Version : 2.7.1-03", "version", ""},
        {"no version line", "Software Version : 2.7.1-03\r\n", "version", ""},
        {"long version cuts the patch", "Software Version : 2.10.0-01\r\n", "patch", "0"},
        {"patch without '-'", "Software Version : 2.7.1 03\r\n", "patch", "2."},
        {"no patch line", "Release Version : 2.7.1-03\r\n", "patch", ""},
        {"memory right-aligned", "Memory - DRAM :  8192 kB\r\n", "memory", "8192"},
        {"no memory", "Memory - SRAM : 16384 kB\r\n", "memory", ""},
        {"product without SysDescription", "a\r\nb\r\nc\r\nBase 83 VX300 x\r\n", "product", ""},
        {"product: fourth line missing", "SysDescription\r\nb\r\nc", "product", ""},
        {"product: fourth line without line end", "SysDescription\r\nb\r\nc\r\nBase 83 VX300 x", "product",
         "VX300"},
        {"product: no space after the model", "SysDescription\r\nb\r\nc\r\nBase 83 VX300\r\n", "product", ""},
        {"product: runs of spaces", "SysDescription\r\nb\r\nc\r\nBase    83     AR450S   M2\r\n", "product",
         "AR450S"},
        {"product: only blanks part the words", "SysDescription\r\nb\r\nc\r\nBase 83 \tVX300 M2\r\n", "product",
         "\tVX300"},
        {"product: a control byte is no blank", "SysDescription\r\nb\r\nc\r\nBase \x01 83 VX300 M2\r\n", "product",
         "83"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(G::GetSystemValue(c.text, c.key), c.value);
    }
}

// The value starts after the first ". " on the line, which is the end of the dotted leader, so a
// later ". " in the message is kept. With no ". " the position is 0, and stepping two past it
// starts at the second character, hence "tatus". An unfinished line gives nothing, so half a
// status is not taken for a result.
TEST(GetLoadStatus, RestOfTheStatusLineAfterTheLeader) {
    struct Case {
        const char* what;
        std::string text, status;
    } cases[] = {
        {"sample reply", samples::kShLoad, "Load Complete"},
        {"failure text holding a dot", "Status ......... Load failed. File not found\r\n>",
         "Load failed. File not found"},
        {"no line end yet", "Status ......... Load Comp", ""},
        {"no Status", "Last Message:\r\n  File transfer successfully completed.\r\n", ""},
        {"no '. ' on the line", "Status: Load Complete\r\n", "tatus: Load Complete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(G::GetLoadStatus(c.text), c.status);
    }
}

// The size must be followed by a blank or a line end; "12" at the end of the text may still grow,
// so it gives nothing. Without "flash" the position is 0, and adding the word's five letters
// starts at the fifth character: "abcdef.rez" gives "ef.rez".
TEST(GetFlashFileSize, FirstWordAfterFlashOnTheFilesLine) {
    struct Case {
        const char* what;
        std::string name, listing, size;
    } cases[] = {
        {"sample reply", "27-271.rez", samples::kShFileRez, "3456789"},
        {"name absent", "27-282.rez", samples::kShFileRez, ""},
        {"name is case-sensitive", "27-271.REZ", samples::kShFileRez, ""},
        {"empty name", "", samples::kShFileRez, ""},
        {"size at the line end", "a.rez", "a.rez    flash    1234\r\nManager > ", "1234"},
        {"size not yet complete", "a.rez", "a.rez    flash    12", ""},
        {"no 'flash': from the name's fifth character", "abcdef.rez", "abcdef.rez 77 x", "ef.rez"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(G::GetFlashFileSize(c.name, c.listing), c.size);
    }
}

// Unlike the load status, this value starts after the last dot, so "1.5 minutes" is read as "5
// minutes". The line end must also have something after it, such as the prompt; a reply that stops
// right at the line end gives an empty value.
TEST(GetFlashInfoValue, TextAfterTheLastDotOfTheLine) {
    struct Case {
        const char* what;
        std::string text, key, value;
    } cases[] = {
        {"operation", samples::kShFlash, "global operation", "none"},
        {"estimate", samples::kShFlash, "est compaction time", "120 seconds"},
        {"from FFS info on", From(samples::kShFlash, "FFS info:"), "global operation", "none"},
        {"running", "FFS info:\r\n global operation ...... compacting\r\n>", "global operation",
         "compacting"},
        {"value holding a dot", " est compaction time ... 1.5 minutes\r\n>", "est compaction time",
         "5 minutes"},
        {"line without a dot", " global operation: none\r\n>", "global operation", "global operation: none"},
        {"key absent", "FFS info:\r\n\r\n>", "global operation", ""},
        {"empty key", samples::kShFlash, "", ""},
        {"no line end", " global operation ...... none", "global operation", ""},
        {"line end is the reply's last characters", " global operation ...... none\r\n", "global operation",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(G::GetFlashInfoValue(c.text, c.key), c.value);
    }
}

// A short version fills from both ends: two numbers are the first and the third, and a single
// number is the third, so "1.1" equals "1.0.1" and "5" equals "0.0.5". Numbers compare by value,
// which puts 10 above 7. The 23-digit numbers exceed 64 bits yet must still differ in their last
// digit.
TEST(CompareVersion, ComparesNumberByNumber) {
    struct Case {
        const char *a, *b;
        int result;
    } cases[] = {
        {"1.1", "1.0.1", 0},     {"2.7.1", "2.10.0", -1},
        {"2.10.0", "2.7.1", 1},  {"2.7.1", "2.7.1", 0},
        {"2.7.1", "2.7.2", -1},  {"3.0.0", "2.9.9", 1},
        {"2.7.1", "2.7", 1},  // 2.7 counts as 2.0.7
        {"5", "0.0.5", 0},       {"02.7.01", "2.7.1", 0},
        {" 2.7.1 ", "2.7.1", 0}, {"99999999999999999999999.0.0", "99999999999999999999998.9.9", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(G::CompareVersion(c.a, c.b), c.result);
    }
}

// The result is -1 whichever side is unreadable, so swapping the arguments does not flip the sign
// here. A patch suffix makes a version unreadable too: "2.7.1-03" has to be split into version and
// patch before it is compared.
TEST(CompareVersion, UnreadableVersionCountsAsLowerSoTheOperatorIsAsked) {
    // The first element names std::pair because the element type of the list is deduced from it;
    // the bare braces after it have no type of their own.
    for (auto [a, b] : {std::pair{"2.7.x", "2.7.1"},
                        {"2.7.1", "2.7.x"},
                        {"2..1", "2.0.1"},
                        {"", "1.0.0"},
                        {"1.0.0", ""},
                        {"1.2.3.4", "1.2.3"},
                        {"-1.0.0", "1.0.0"},
                        {"2.7.1-03", "2.7.1"}}) {
        EXPECT_EQ(G::CompareVersion(a, b), -1) << a << " vs " << b;
    }
}
