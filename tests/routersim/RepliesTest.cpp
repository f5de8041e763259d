// The router's replies, read by the installer's own reply parsers, give back the scenario's
// values, also when the text arrives in pieces with other line ends.

#include <gtest/gtest.h>

#include "SimHarness.h"
#include "platform/text/Text.h"

using namespace sim;

namespace {

// Cuts the reply at the first occurrence of the marker, marker included, and returns an empty
// string when it is absent, so a caller can tell a missing section from a present one.
std::string From(const std::string& text, const std::string& marker) {
    auto p = text.find(marker);
    return p == std::string::npos ? std::string() : text.substr(p);
}

// One router to simulate and the values its reply must give back. The faults text goes in as it
// stands after the "[faults]" header, so each line in it ends with its own "\n", and an empty text
// leaves the section without keys.
struct SystemCase {
    const char* product;
    const char* release;
    const char* patch;
    const char* memory;
    const char* faults;
};

}  // namespace

class SystemReply : public ::testing::TestWithParam<SystemCase> {};

TEST_P(SystemReply, ParsersReadTheScenarioValues) {
    const SystemCase& c = GetParam();
    const std::string ini = std::string("[router]\nproduct = ") + c.product + "\nrelease = " + c.release +
                            "\npatch = " + c.patch + "\nmemory = " + c.memory + "\n[faults]\n" + c.faults;
    // With normalise set, the client converts each received piece on its own, so the cases with
    // chunks or other line ends exercise that step before any parser sees the text.
    LoggedIn r(ini, "manager", "friend", /*normalise=*/true);
    const std::string reply = r.Command("sh sys");
    // Drops the echoed command and whatever else stands before the heading; the assertion below
    // prints the whole reply if the heading never came.
    const std::string status = From(reply, "System Status");
    ASSERT_FALSE(status.empty()) << reply;
    EXPECT_EQ(TGlobalMethod::GetSystemValue(status, "product"), c.product);
    EXPECT_EQ(TGlobalMethod::GetSystemValue(status, "version"), c.release);
    // A one-digit patch level is expected with a leading zero: "3" must read back as "03", while
    // "12" and "00" stay as written.
    EXPECT_EQ(TGlobalMethod::GetSystemValue(status, "patch"), std::string(c.patch).size() == 1
                                                                 ? std::string("0") + c.patch
                                                                 : std::string(c.patch));
    EXPECT_EQ(TGlobalMethod::GetSystemValue(status, "memory"), c.memory);
    // The first look at the reply reads the memory from the whole text, echo included.
    EXPECT_EQ(TGlobalMethod::GetSystemValue(reply, "memory"), c.memory);
    EXPECT_NE(reply.find("SysContact"), std::string::npos);
    EXPECT_NE(reply.find("Security Mode   : Disabled"), std::string::npos);
}

// Together the rows cover a one-digit patch, a two-part release, a six-digit memory size, replies
// in pieces, and lone CR and LF CR line ends.
INSTANTIATE_TEST_SUITE_P(
    Routers, SystemReply,
    ::testing::Values(SystemCase{"VX500", "2.3.0", "01", "16384", ""},
                      SystemCase{"VX300", "1.7.4", "3", "8192", ""},
                      SystemCase{"VX130", "2.9.1", "12", "262144", "chunks = yes\nseed = 7\n"},
                      SystemCase{"VX160", "1.1", "00", "65536", "line_ends = cr\nchunks = yes\n"},
                      SystemCase{"VX120", "10.1", "99", "4096", "line_ends = lfcr\n"}));

TEST(Replies, OldFirmwareWithoutSecurityLineNamesItsVersionInTheDescription) {
    LoggedIn r("[router]\nproduct = VX300\nrelease = 1.1\nmemory = 16384\nsecurity_line = off\n");
    const std::string reply = r.Command("sh sys");
    EXPECT_EQ(reply.find("Security Mode"), std::string::npos);
    EXPECT_NE(reply.find("SysContact"), std::string::npos);
    EXPECT_NE(reply.find("Router software version 1.1"), std::string::npos);
    // The product must still parse from a reply that lacks the security line.
    EXPECT_EQ(TGlobalMethod::GetSystemValue(From(reply, "System Status"), "product"), "VX300");
}

TEST(Replies, SecurityModeLineSaysEnabled) {
    LoggedIn r("[router]\nsecurity = on\n");
    const std::string reply = r.Command("sh sys");
    auto p = reply.find("Security Mode");
    ASSERT_NE(p, std::string::npos);
    // Looks only at the rest of that line, so an "Ena" elsewhere in the reply cannot satisfy the
    // check. Without a following "\r\n" the count is huge and substr stops at the end of the text.
    EXPECT_NE(reply.substr(p, reply.find("\r\n", p) - p).find("Ena"), std::string::npos);
}

TEST(Replies, FileListingsGiveNamesAndSizes) {
    LoggedIn r(
        "[flash]\nfiles = old.rez:2345678, Other.REZ:17, old.hlp:5000, cfg.rsc:1200, boot.cfg:300\n", "manager",
        "friend", true);
    const std::string rez = r.Command("sh file=*.rez");
    // The pattern matches regardless of case, and the parsed names come back in lower case, each
    // closed by "\r\n": Other.REZ is listed as other.rez.
    EXPECT_EQ(TGlobalMethod::ParseFileList(rez, "new.rez", ""), "old.rez\r\nother.rez\r\n");
    EXPECT_EQ(TGlobalMethod::GetFlashFileSize("old.rez", rez), "2345678");
    EXPECT_EQ(TGlobalMethod::GetFlashFileSize("Other.REZ", rez), "17");
    // A patch-only package keeps the release files.
    EXPECT_EQ(TGlobalMethod::ParseFileList(rez, "", "new.paz"), "");
    EXPECT_EQ(TGlobalMethod::ParseFileList(r.Command("sh file=*.rsc"), "new.rez", ""), "cfg.rsc\r\n");

    const std::string none = r.Command("sh file=*.paz");
    EXPECT_NE(none.find("No files"), std::string::npos);
    // The "No files" message must yield an empty list, with none of its words taken for a file
    // name.
    EXPECT_EQ(TGlobalMethod::ParseFileList(none, "new.rez", ""), "");
}

TEST(Replies, FlashStatusGivesOperationAndEstimate) {
    LoggedIn r("[flash]\ncompaction = 120\ncompaction_run = 30\n");
    std::string reply = r.Command("sh flash");
    // Complete by the console channel's rule: a ">" and the rule of 38 hyphens.
    EXPECT_NE(reply.find(">"), std::string::npos);
    EXPECT_NE(reply.find(std::string(38, '-')), std::string::npos);
    std::string info = From(reply, "FFS info:");
    EXPECT_EQ(TGlobalMethod::GetFlashInfoValue(info, "global operation"), "none");
    // The value keeps its unit: compaction = 120 reads back as "120 seconds", not as a bare
    // number.
    EXPECT_EQ(TGlobalMethod::GetFlashInfoValue(info, "est compaction time"), "120 seconds");

    // Command returns at the next prompt, well within the 30 virtual seconds the compaction runs,
    // so the second status is taken while it is still in progress.
    r.Command("act flash comp");
    info = From(r.Command("sh flash"), "FFS info:");
    EXPECT_EQ(TGlobalMethod::GetFlashInfoValue(info, "global operation"), "compaction");
}

TEST(Replies, UserRecordShowsTheSecurityOfficer) {
    const std::string ini =
        "[router]\nsecurity = on\n[user secoff]\npassword = s3c\nprivilege = Sec Off\n"
        "[user manager]\npassword = friend\nprivilege = Manager\n";
    // LoggedIn throws if the login fails, so these credentials have to match the [user secoff]
    // section above.
    LoggedIn r(ini, "secoff", "s3c");
    EXPECT_TRUE(TGlobalMethod::HasSecOffPrivilege(r.Command("sh user=secoff"), "secoff"));
    EXPECT_FALSE(TGlobalMethod::HasSecOffPrivilege(r.Command("sh user=manager"), "manager"));
    EXPECT_NE(r.Command("sh user=nobody").find("does not exist"), std::string::npos);
}

TEST(Replies, InstallInformationNamesCurrentAndPreferred) {
    LoggedIn r("[flash]\nfiles = old.rez:10, new.rez:20, new.paz:5\n[install]\ncurrent_release = old.rez\n");
    std::string reply = r.Command("sh inst");
    EXPECT_NE(reply.find("Current install"), std::string::npos);
    // The scenario sets only current_release, yet the preferred entry names old.rez as well.
    EXPECT_NE(From(reply, "Preferred").find("old.rez"), std::string::npos);

    EXPECT_NE(r.Command("set inst=pref rel=new.rez pat=new.paz").find("Operation successful."), std::string::npos);
    // Takes the first "Preferred" after the "Current install" heading, so an earlier mention does
    // not count. If the heading were missing, substr(1) on the empty string would throw and fail
    // the test.
    const std::string preferred = From(From(r.Command("sh inst"), "Current install").substr(1), "Preferred");
    EXPECT_NE(preferred.find("new.rez"), std::string::npos);
    EXPECT_NE(preferred.find("new.paz"), std::string::npos);

    EXPECT_NE(r.Command("del inst=pref").find("Operation successful."), std::string::npos);
    // The same command again finds nothing left to delete and gets a different message, so this
    // check depends on the deletion just before it.
    EXPECT_NE(r.Command("del inst=pref").find("Install information already deleted, no action required."),
              std::string::npos);
}
