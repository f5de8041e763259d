// Each fault of a scenario gives the router text that the install stages know, and the
// router's own behaviour (compaction, restart, security commands, pager) holds together.

#include <gtest/gtest.h>

#include <algorithm>

#include "SimHarness.h"

using namespace sim;

namespace {

// Builds small scenarios from ini text, runs a simulated router on each, types commands through a
// Telnet client and compares the replies, and often the router's own flash and install state, with
// what the scenario asks for. Tests that transfer a file put an in-memory TFTP server on the same
// loop and give its port to the router before the load. Times are in milliseconds of that loop, so
// a wait has to be run through it. The flash below is shared by many of the tests: two old files
// of 100 and 50 bytes, and a compaction that runs for 30 seconds.
const char* const kFlash =
    "[flash]\nfiles = old.rez:100, old.hlp:50\nfree = 100000\ncompaction = 120\ncompaction_run = 30\n"
    "[tftp]\ntimeout = 2\nretries = 2\n";

// One row of the table further down: the scenario lines that cause a failure, and the texts the
// reply must then hold.
struct LoadCase {
    // Goes straight behind the "[faults]" heading, so it holds only key lines of that section.
    const char* faults;
    // Every one of these must occur in the reply; their order is not checked.
    std::vector<const char*> expected;
};

// Sends a load command and returns the text that came in up to its outcome. "File transfer" covers
// success and failure alike, so callers tell them apart by the rest of the message. If none of the
// three texts appears within 60 seconds, it returns what has arrived and leaves the failing to the
// caller's checks. A load that answers in other words or not at all is therefore sent by hand in
// the tests below.
std::string LoadAndWait(LoggedIn& r, const std::string& file) {
    r.client->Take();
    r.client->Send("\r\nload file=" + file + " server=127.0.0.1 dest=flash\r\n");
    r.loop.RunUntilFor(
        [&] {
            // Looks at the text without taking it, so that the whole reply is still there for the
            // Take at the end.
            const std::string& t = r.client->text;
            return t.find("File transfer") != std::string::npos || t.find("Error") != std::string::npos ||
                   t.find("Flash compacting...") != std::string::npos;
        },
        60000);
    // The wait can end in the middle of a message, for example at "File transfer" before
    // "successfully completed" is in. This short run collects the rest.
    r.loop.RunFor(100);
    return r.client->Take();
}

}  // namespace

// Carries only the parameter; the router and the server are made anew in the test body for each
// case.
class LoadFaults : public ::testing::TestWithParam<LoadCase> {};

// Runs once for each LoadCase. Besides the expected texts, it holds that a failed load neither
// claims success nor leaves new.rez in flash.
TEST_P(LoadFaults, GiveTheirText) {
    LoggedIn r(std::string(kFlash) + "[faults]\n" + GetParam().faults);
    MemoryTftpServer server(r.loop);
    // More than one of TFTP's standard 512-byte blocks: 700 bytes go as 512 and 188.
    server.files["new.rez"] = std::string(700, 'x');
    r.router.SetTftpPort(server.Port());
    const std::string reply = LoadAndWait(r, "new.rez");
    for (const char* want : GetParam().expected) EXPECT_NE(reply.find(want), std::string::npos) << want << "\n" << reply;
    EXPECT_EQ(reply.find("successfully completed"), std::string::npos) << reply;
    EXPECT_EQ(r.router.FlashFiles().Find("new.rez"), nullptr);
}

// The texts come from the scenario and not from the state of the flash: must_delete, for instance,
// gives its message although kFlash has no new.rez. A new kind of load failure gets its row here,
// provided its reply holds one of the texts LoadAndWait waits for.
INSTANTIATE_TEST_SUITE_P(
    Scenario, LoadFaults,
    ::testing::Values(LoadCase{"load_error = file_not_found", {"File transfer failed", "File not found"}},
                      LoadCase{"load_error = access_violation", {"File transfer failed", "Access violation"}},
                      LoadCase{"load_error = no_response", {"No response"}},
                      LoadCase{"load_error = not_for_model", {"File not intended for this router model."}},
                      LoadCase{"load_error = header_invalid", {"File header invalid."}},
                      LoadCase{"load_error = insufficient_memory", {"Error", "Insufficient memory"}},
                      LoadCase{"load_error = write_error", {"Error", "write error"}},
                      LoadCase{"load_error = must_delete",
                               {"Error", "The existing file must be deleted before overwriting."}},
                      LoadCase{"load_error = failed", {"File transfer failed"}},
                      LoadCase{"compacting_on_load = 1", {"Flash compacting..."}}));

// The order of the three loads matters. The hlp file goes first and must neither fail nor use up
// the count of one; the first load of new.rez then fails, and the second goes through. NEW.REZ in
// the scenario also shows that the name is matched without regard to case.
TEST(RouterFaults, LoadFaultCanBeLimitedToAFileAndACount) {
    LoggedIn r(std::string(kFlash) +
               "[faults]\nload_error = write_error\nload_error_file = NEW.REZ\nload_error_count = 1\n");
    MemoryTftpServer server(r.loop);
    server.files["new.rez"] = std::string(700, 'x');
    server.files["new.hlp"] = std::string(10, 'y');
    r.router.SetTftpPort(server.Port());
    EXPECT_NE(LoadAndWait(r, "new.hlp").find("successfully completed"), std::string::npos);
    EXPECT_NE(LoadAndWait(r, "new.rez").find("write error"), std::string::npos);
    EXPECT_NE(LoadAndWait(r, "new.rez").find("successfully completed"), std::string::npos);
}

// The transfer itself succeeds here and only the later queries differ: the status reads as a
// failed write, and the listing shows 700 - 1 = 699 bytes.
TEST(RouterFaults, LoadStatusAndListedSizeCanLie) {
    LoggedIn r(std::string(kFlash) + "[faults]\nload_status = Flash Write Failed\nsize_offset = -1\n");
    MemoryTftpServer server(r.loop);
    server.files["new.rez"] = std::string(700, 'x');
    r.router.SetTftpPort(server.Port());
    EXPECT_NE(LoadAndWait(r, "new.rez").find("successfully completed"), std::string::npos);
    EXPECT_EQ(TGlobalMethod::GetLoadStatus(r.Command("sh load")), "Flash Write Failed");
    EXPECT_EQ(TGlobalMethod::GetFlashFileSize("new.rez", r.Command("sh file=*.rez")), "699");
}

TEST(RouterFaults, CompactionRunsForItsTimeAndFreesDeletedSpace) {
    LoggedIn r(kFlash);
    EXPECT_NE(r.Command("\r\ndel file=old.hlp").find("Operation successful."), std::string::npos);
    // A deleted file's 50 bytes are only reclaimable at first; they count as free once compaction
    // is over.
    EXPECT_EQ(r.router.FlashFiles().Reclaimable(), 50);
    EXPECT_NE(r.Command("act flash comp").find("Flash compacting..."), std::string::npos);
    // One second short of compaction_run = 30. The next step of 1.5 seconds passes the end, which
    // shows that this key, and not compaction = 120, sets how long it runs.
    r.loop.RunFor(29000);
    EXPECT_EQ(TGlobalMethod::GetFlashInfoValue(r.Command("sh flash"), "global operation"), "compaction");
    r.loop.RunFor(1500);
    // The message comes unasked, between two commands, so it is taken from the client's text and
    // not from a reply.
    EXPECT_NE(r.client->Take().find("Flash compaction successfully completed."), std::string::npos);
    EXPECT_EQ(TGlobalMethod::GetFlashInfoValue(r.Command("sh flash"), "global operation"), "none");
    // 100000 free from the start and the 50 bytes of old.hlp.
    EXPECT_EQ(r.router.FlashFiles().Free(), 100050);
}

TEST(RouterFaults, FlashFaults) {
    {
        LoggedIn r(std::string(kFlash) + "[faults]\ncompacting_on_delete = 1\n");
        const std::string reply = r.Command("\r\ndel file=old.hlp");
        EXPECT_NE(reply.find("Flash compacting..."), std::string::npos);
        EXPECT_NE(reply.find("Operation successful."), std::string::npos);
        // The delete succeeds and also starts a compaction that nobody asked for.
        EXPECT_TRUE(r.router.Compacting());
    }
    {
        LoggedIn r(std::string(kFlash) + "[faults]\nendless_compaction = yes\nno_estimate = yes\n");
        r.Command("act flash comp");
        // A whole day, 86,400,000 ms, against the 30 seconds that kFlash gives a compaction.
        r.loop.RunFor(24 * 3600 * 1000);
        const std::string reply = r.Command("sh flash");
        EXPECT_EQ(TGlobalMethod::GetFlashInfoValue(reply, "global operation"), "compaction");
        // With no_estimate the parser finds no value and gives an empty string.
        EXPECT_EQ(TGlobalMethod::GetFlashInfoValue(reply, "est compaction time"), "");
    }
}

TEST(RouterFaults, InstallPreferenceFaults) {
    {
        LoggedIn r("[flash]\nfiles = old.rez:1, new.rez:2\n[faults]\npref_not_shown = yes\n");
        // The command is acknowledged as usual, so only the query after it shows that the
        // preference is not listed.
        EXPECT_NE(r.Command("set inst=pref rel=new.rez").find("Operation successful."), std::string::npos);
        EXPECT_EQ(r.Command("sh inst").find("new.rez"), std::string::npos);
    }
    {
        LoggedIn r("[flash]\nfiles = old.rez:1, new.rez:2\n[faults]\nset_pref_error = write_error\n");
        const std::string reply = r.Command("set inst=pref rel=new.rez");
        EXPECT_NE(reply.find("Error"), std::string::npos);
        EXPECT_NE(reply.find("write error"), std::string::npos);
        // The same command again goes through: set_pref_error without a count strikes once.
        EXPECT_NE(r.Command("set inst=pref rel=new.rez").find("Operation successful."), std::string::npos);
    }
    {
        // Old routers print nothing but the prompt after a change.
        LoggedIn r("[router]\nproduct = VX300\nack = off\n[flash]\nfiles = old.rez:1, new.rez:2\n");
        const std::string reply = r.Command("\r\ndel file=old.rez");
        EXPECT_EQ(reply.find("Operation successful."), std::string::npos);
        // The prompt shows that the reply is complete, so the missing acknowledgement above is not
        // just text still on its way.
        EXPECT_NE(reply.find("> "), std::string::npos);
        EXPECT_EQ(r.router.FlashFiles().Find("old.rez"), nullptr);
    }
}

TEST(RouterFaults, LoadRepliesNoInstallRuleKnows) {
    {
        // The answer to this load, "Load aborted", has none of the words LoadAndWait looks for, so
        // the command is sent directly and the test waits for that text. The two checks after it
        // hold that this stays so.
        LoggedIn r(std::string(kFlash) + "[faults]\nload_error = other\n");
        MemoryTftpServer server(r.loop);
        r.router.SetTftpPort(server.Port());
        r.client->Send("\r\nload file=new.rez server=127.0.0.1 dest=flash\r\n");
        ASSERT_TRUE(r.client->WaitFor("Load aborted"));
        EXPECT_EQ(r.client->text.find("File transfer"), std::string::npos);
        EXPECT_EQ(r.client->text.find("Error"), std::string::npos);
    }
    {
        // No TFTP server is started: the load is announced and then nothing follows, and after an
        // hour the status still reads "Loading".
        LoggedIn r(std::string(kFlash) + "[faults]\nload_error = silent\n");
        r.client->Send("\r\nload file=new.rez server=127.0.0.1 dest=flash\r\n");
        r.loop.RunFor(3600 * 1000);
        EXPECT_NE(r.client->text.find("Info: Loading"), std::string::npos);
        EXPECT_EQ(TGlobalMethod::GetLoadStatus(r.Command("sh load")), "Loading");
    }
    {
        LoggedIn r(std::string(kFlash) + "[faults]\nno_last_message = yes\n");
        const std::string reply = r.Command("sh load");
        // The status line stays when the last message is left out, so the reply is otherwise a
        // normal one.
        EXPECT_NE(reply.find("Status"), std::string::npos);
        EXPECT_EQ(reply.find("Last Message"), std::string::npos);
    }
}

// Both counts are 1, so the first load is reported as failed and listed with 700 + 5 = 705 bytes,
// while the second shows the true status and 700. The checks after the first load need both
// queries, since the two faults are counted by separate keys.
TEST(RouterFaults, StatusAndSizeFaultsCanBeLimitedToTheFirstLoads) {
    LoggedIn r(std::string(kFlash) + "[faults]\nload_status = Load Failed\nload_status_count = 1\n"
                                     "size_offset = 5\nsize_offset_count = 1\n");
    MemoryTftpServer server(r.loop);
    server.files["new.rez"] = std::string(700, 'x');
    r.router.SetTftpPort(server.Port());
    EXPECT_NE(LoadAndWait(r, "new.rez").find("successfully completed"), std::string::npos);
    EXPECT_EQ(TGlobalMethod::GetLoadStatus(r.Command("sh load")), "Load Failed");
    EXPECT_EQ(TGlobalMethod::GetFlashFileSize("new.rez", r.Command("sh file=*.rez")), "705");
    // Removes the first copy, so that the size listed after the second load can only be that of
    // the new one.
    r.Command("\r\ndel file=new.rez");
    EXPECT_NE(LoadAndWait(r, "new.rez").find("successfully completed"), std::string::npos);
    EXPECT_EQ(TGlobalMethod::GetLoadStatus(r.Command("sh load")), "Load Complete");
    EXPECT_EQ(TGlobalMethod::GetFlashFileSize("new.rez", r.Command("sh file=*.rez")), "700");
}

TEST(RouterFaults, TftpClientStallsOrAborts) {
    {
        LoggedIn r(std::string(kFlash) + "[faults]\ntftp_stall = 1\n");
        MemoryTftpServer server(r.loop);
        // Four standard TFTP blocks, 512 * 3 + 464 bytes, so the transfer is still under way when
        // the client stalls or aborts after the first.
        server.files["new.rez"] = std::string(2000, 'x');
        r.router.SetTftpPort(server.Port());
        r.client->Send("\r\nload file=new.rez server=127.0.0.1 dest=flash\r\n");
        r.loop.RunFor(600 * 1000);
        // The server sent block 2 again and again; nothing acknowledged it and nothing ended.
        EXPECT_GT(server.dataPackets, 3);
        EXPECT_EQ(r.client->text.find("File transfer"), std::string::npos);
        EXPECT_EQ(TGlobalMethod::GetLoadStatus(r.Command("sh load")), "Loading");
    }
    {
        LoggedIn r(std::string(kFlash) + "[faults]\ntftp_abort = 1\n");
        MemoryTftpServer server(r.loop);
        server.files["new.rez"] = std::string(2000, 'x');
        r.router.SetTftpPort(server.Port());
        // An abort ends in a "File transfer failed." message, so LoadAndWait can be used again,
        // unlike for the stall.
        const std::string reply = LoadAndWait(r, "new.rez");
        EXPECT_NE(reply.find("File transfer failed."), std::string::npos) << reply;
        EXPECT_EQ(r.router.FlashFiles().Find("new.rez"), nullptr);
    }
}

TEST(RouterFaults, DeletingTheInstallPreferenceCanFail) {
    {
        // The first reply holds an error and an acknowledgement together, yet the preference is
        // still there: the second delete succeeds, and only the third finds nothing to delete.
        LoggedIn r("[flash]\nfiles = old.rez:1\n[faults]\nclear_pref_error = error_and_ok\n"
                   "clear_pref_error_count = 1\n");
        const std::string reply = r.Command("del inst=pref");
        EXPECT_NE(reply.find("Error"), std::string::npos);
        EXPECT_NE(reply.find("Operation successful."), std::string::npos);
        EXPECT_NE(r.Command("del inst=pref").find("Operation successful."), std::string::npos);
        EXPECT_NE(r.Command("del inst=pref").find("Install information already deleted, no action required."),
                  std::string::npos);
    }
    {
        // Without a count this fault stays, so the repeated command fails in the same way. This
        // differs from set_pref_error, which strikes once when no count is given.
        LoggedIn r("[flash]\nfiles = old.rez:1\n[faults]\nclear_pref_error = error\n");
        for (int i = 0; i < 2; ++i) {
            const std::string reply = r.Command("del inst=pref");
            EXPECT_NE(reply.find("Error"), std::string::npos);
            EXPECT_EQ(reply.find("Operation successful."), std::string::npos);
        }
    }
    {
        LoggedIn r("[flash]\nfiles = old.rez:1, new.rez:2\n[faults]\npref_not_shown = yes\n"
                   "pref_not_shown_count = 1\n");
        r.Command("set inst=pref rel=new.rez");
        EXPECT_EQ(r.Command("sh inst").find("new.rez"), std::string::npos);
        // The hiding is used up by the first query, so setting the preference again is enough to
        // have it shown.
        r.Command("set inst=pref rel=new.rez");
        EXPECT_NE(r.Command("sh inst").find("new.rez"), std::string::npos);
    }
}

TEST(RouterRecord, KeepsWhatLoggedInSessionsTypedWithoutPasswords) {
    LoggedIn r(std::string(kFlash) + "[router]\nsecurity = on\n[user secoff]\npassword = s3c\n"
                                     "privilege = Sec Off\n",
               "secoff", "s3c");
    // The second argument is the text to wait for. A security command stops at the password
    // question, and waiting for the usual prompt would not see it.
    r.client->Command("\r\ndel file=old.hlp", "Password: ");
    r.client->Command("s3c");
    std::vector<std::string> lines;
    for (const auto& l : r.router.Received()) lines.push_back(l.line);
    // The first line is the paging command that LoggedIn sends by itself, and the empty one comes
    // from the line end in front of "del". The login's name and password are not in the record,
    // and the password typed later is replaced by a marker.
    EXPECT_EQ(lines, (std::vector<std::string>{"set port page=0", "", "del file=old.hlp", "(password)"}));
}

TEST(RouterFaults, ConnectionDropsAtTheChosenCommand) {
    // The double space and the capitals must not matter: "sh flash" still matches. With drop_after
    // = 2 the first such command is answered and the second closes the connection.
    LoggedIn r("[faults]\ndrop_at = sh  FLASH\ndrop_after = 2\n");
    EXPECT_NE(r.Command("sh flash").find("global operation"), std::string::npos);
    // Sent without waiting for a prompt, since none will come.
    r.client->Send("sh flash\r\n");
    r.loop.RunUntilFor([&] { return r.client->Closed(); }, 5000);
    EXPECT_TRUE(r.client->Closed());
    EXPECT_EQ(r.client->text.find("global operation"), std::string::npos);
}

TEST(RouterFaults, CommandLeftWithoutAnyAnswer) {
    LoggedIn r("[faults]\nmute_at = sh sys\nmute_after = 2\n");
    EXPECT_NE(r.Command("sh sys").find("System Status"), std::string::npos);
    // The text is compared as a whole below, so what earlier commands left must be gone.
    r.client->Take();
    r.client->Send("sh sys\r\n");
    r.loop.RunFor(60000);
    // The echo of the line and nothing more: no reply, no prompt.
    EXPECT_EQ(r.client->text, "sh sys\r\n");
    // Only the chosen command goes unanswered; the session still takes others.
    EXPECT_NE(r.Command("sh flash").find("global operation"), std::string::npos);
}

TEST(RouterListing, NamesListedWhateverThePattern) {
    LoggedIn r("[flash]\nfiles = old.rez:100\nalways_listed = enc.sec\n");
    const std::string rsc = r.Command("sh file=*.rsc");
    EXPECT_NE(rsc.find("enc.sec"), std::string::npos);
    // No file in flash matches *.rsc, but the extra name counts as a hit, so the reply does not
    // say that there are no files.
    EXPECT_EQ(rsc.find("No files"), std::string::npos);
    const std::string rez = r.Command("sh file=*.rez");
    EXPECT_NE(rez.find("old.rez"), std::string::npos);
    EXPECT_NE(rez.find("enc.sec"), std::string::npos);
    // The first and the last place are the same, so the name is listed just once.
    EXPECT_EQ(rez.find("enc.sec"), rez.rfind("enc.sec"));
}

TEST(RouterFaults, OutputFormFaults) {
    {
        LoggedIn r("[faults]\nchunks = yes\nseed = 3\n");
        // Only the difference is tested, because the login has already caused reads of its own.
        // More than ten for one reply shows that it came in pieces.
        const int before = r.client->reads;
        const std::string reply = r.Command("sh sys");
        EXPECT_GT(r.client->reads - before, 10);
        EXPECT_NE(reply.find("Security Mode"), std::string::npos);
    }
    for (const char* ends : {"lf", "cr"}) {
        LoggedIn r(std::string("[faults]\nline_ends = ") + ends + "\n");
        const std::string reply = r.Command("sh flash");
        // "lf" must leave no CR anywhere in the reply and "cr" no LF, the command's echo included
        // if it is part of it. The next line checks that the chosen one does occur.
        EXPECT_EQ(reply.find(ends[0] == 'l' ? '\r' : '\n'), std::string::npos) << ends;
        EXPECT_NE(reply.find(ends[0] == 'l' ? '\n' : '\r'), std::string::npos) << ends;
    }
    {
        VirtualLoop loop;
        // Built without LoggedIn, because the very first bytes of the connection are to be seen
        // before any login.
        Router router(loop, MakeScenario("[faults]\ntelnet_options = yes\n"));
        std::string error;
        ASSERT_TRUE(router.Listen("127.0.0.2", 0, error));
        TcpClient c(loop, router.TelnetAddress());
        c.WaitFor("login: ");
        // In the Telnet protocol these three bytes are IAC WILL ECHO; they come before the login
        // prompt.
        EXPECT_EQ(c.text.substr(0, 3), "\xFF\xFB\x01");
        // The installer does not answer them, and its login is judged as usual.
        EXPECT_EQ(Judged(TelnetLogin(c, "manager", "friend")), '>');
    }
}

// With security on, the password is asked for at each changing command, even right after one was
// accepted. Two accounts share the scenario: secoff has the privilege and gets the question, while
// manager is turned down without one.
TEST(RouterSecurity, SecurityCommandsAskForThePassword) {
    const std::string ini =
        std::string(kFlash) +
        "[router]\nsecurity = on\n[user secoff]\npassword = s3c\nprivilege = Sec Off\n"
        "[user manager]\npassword = friend\n";
    {
        LoggedIn r(ini, "secoff", "s3c");
        std::string reply = r.client->Command("\r\ndel file=old.hlp", "Password: ");
        EXPECT_NE(reply.find("This is a security command, enter your password at the prompt"), std::string::npos);
        reply = r.client->Command("s3c");
        EXPECT_NE(reply.find("Operation successful."), std::string::npos) << reply;
        // The typed password must not be echoed.
        EXPECT_EQ(reply.find("s3c"), std::string::npos);
        EXPECT_EQ(r.router.FlashFiles().Find("old.hlp"), nullptr);

        r.client->Command("del file=old.rez", "Password: ");
        EXPECT_NE(r.client->Command("wrong").find("Incorrect password"), std::string::npos);
        // A wrong password leaves the file in flash.
        EXPECT_NE(r.router.FlashFiles().Find("old.rez"), nullptr);
        // Queries and the deletion of the install preference are not security commands.
        EXPECT_NE(r.Command("sh flash").find("global operation"), std::string::npos);
        EXPECT_NE(r.Command("del inst=pref").find("Operation successful."), std::string::npos);
        EXPECT_NE(r.client->Command("set inst=pref rel=old.rez", "Password: ").find("security command"),
                  std::string::npos);
        EXPECT_NE(r.client->Command("s3c").find("Operation successful."), std::string::npos);
    }
    {
        LoggedIn r(ini, "manager", "friend");
        EXPECT_NE(r.Command("del file=old.hlp").find("Security Officer"), std::string::npos);
        EXPECT_NE(r.router.FlashFiles().Find("old.hlp"), nullptr);
    }
}

TEST(RouterRestart, RestartClosesSessionsAndRunsThePreferredInstall) {
    // restart_time is in seconds, while the loop's waits are in milliseconds: 5 here stands for
    // the RunFor(5000) further down.
    LoggedIn r("[router]\nrestart_time = 5\n[flash]\nfiles = old.rez:1, new.rez:2\n");
    r.Command("set inst=pref rel=new.rez");
    r.client->Send("restart reb\r\n");
    r.loop.RunUntilFor([&] { return r.client->Closed(); }, 5000);
    EXPECT_TRUE(r.client->Closed());
    EXPECT_NE(r.client->text.find("Restarting"), std::string::npos);
    // The new release already counts as current when the session closes, before the router can be
    // reached again.
    EXPECT_EQ(r.router.Install().currentRelease, "new.rez");

    // Connects within the restart time and must be closed again without a login.
    TcpClient early(r.loop, r.router.TelnetAddress());
    r.loop.RunUntilFor([&] { return early.Closed(); }, 1000);
    EXPECT_TRUE(early.Closed()) << "the router is still starting";

    r.loop.RunFor(5000);
    TcpClient later(r.loop, r.router.TelnetAddress());
    EXPECT_EQ(Judged(TelnetLogin(later, "manager", "friend")), '>');
}

// What runs after a restart: the scenario's release for the booted files, the old one again,
// or nothing at all any more.
TEST(RouterRestart, WhatComesBack) {
    const std::string base = "[router]\nrelease = 2.3.0\npatch = 01\nrestart_time = 5\n"
                             "[flash]\nfiles = old.rez:1, new.rez:2, new-02.paz:3\n";
    // One way of coming back: the lines added to the base scenario, whether the router can be
    // reached again, and what it then reports.
    struct Case {
        const char* name;
        // Comes after the [flash] section of the base text, so it has to open its own section.
        std::string extra;
        bool back;
        const char* release;
        const char* patch;
        // The release file that Install() must name. It is checked in the Gone case too, where
        // new.rez has become current although nobody can log in any more.
        const char* current;
    } cases[] = {
        {"Preferred", "[install]\nrestart_release = 2.4.0\nrestart_patch = 2\n", true, "2.4.0", "02", "new.rez"},
        // Without the scenario's word and without a first line naming them: the release stays,
        // and a release without a patch file runs at patch level 00.
        {"Unnamed", "", true, "2.3.0", "00", "new.rez"},
        {"BootsOld", "[install]\nrestart_release = 2.4.0\n[faults]\nrestart_boots_old = yes\n", true, "2.3.0", "01",
         "old.rez"},
        {"Gone", "[faults]\nrestart_gone = yes\n", false, "", "", "new.rez"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoggedIn r(base + c.extra);
        // Taken before the restart, so that the Gone case still has an address to try.
        const SocketAddress at = r.router.TelnetAddress();
        r.Command("set inst=pref rel=new.rez");
        r.client->Send("restart reb\r\n");
        r.loop.RunUntilFor([&] { return r.client->Closed(); }, 5000);
        ASSERT_TRUE(r.client->Closed());
        // Far longer than the 5 seconds of restart_time, so a router that is still away after this
        // is not merely starting.
        r.loop.RunFor(60000);
        EXPECT_EQ(r.router.Install().currentRelease, c.current);
        TcpClient later(r.loop, at);
        if (!c.back) {
            r.loop.RunUntilFor([&] { return later.Closed(); }, 1000);
            EXPECT_TRUE(later.Closed()) << "connections are refused";
            continue;
        }
        later.normalise = true;
        ASSERT_EQ(Judged(TelnetLogin(later, "manager", "friend")), '>');
        const std::string sys = later.Command("sh sys");
        EXPECT_EQ(TGlobalMethod::GetSystemValue(sys, "version"), c.release);
        EXPECT_EQ(TGlobalMethod::GetSystemValue(sys, "patch"), c.patch);
    }
}

TEST(RouterPager, LongRepliesPauseUntilPagingIsOff) {
    VirtualLoop loop;
    // LoggedIn would turn paging off, so the router and the client are set up by hand here.
    Router router(loop, MakeScenario("[router]\npage = 10\n"));
    std::string error;
    ASSERT_TRUE(router.Listen("127.0.0.2", 0, error));
    TcpClient c(loop, router.TelnetAddress());
    ASSERT_EQ(Judged(TelnetLogin(c, "manager", "friend")), '>');
    c.Take();
    c.Send("sh sys\r\n");
    c.WaitFor("--More--");
    // Gives the router time to go on by itself, which it must not do before a key is pressed.
    loop.RunFor(100);
    EXPECT_EQ(c.text.find("Security Mode"), std::string::npos);
    // A single key without a line end. It drops the rest of the reply, and the prompt comes back
    // without "Security Mode" having been shown.
    c.Send("q");
    c.WaitFor("Manager > ");
    EXPECT_EQ(c.text.find("Security Mode"), std::string::npos);

    EXPECT_NE(c.Command("set port page=0").find("Operation successful."), std::string::npos);
    const std::string reply = c.Command("sh sys");
    EXPECT_EQ(reply.find("--More--"), std::string::npos);
    EXPECT_NE(reply.find("Security Mode"), std::string::npos);
}

TEST(RouterFaults, CommandsThatTakeLongOrNeverEndAndTelnetGoAhead) {
    {
        LoggedIn r("[faults]\nline_ends = crcrlf\n");
        const std::string reply = r.Command("sh flash");
        EXPECT_NE(reply.find("FFS info:\r\r\n"), std::string::npos);
        // Visits each LF in the reply and wants two CRs right before it. The test for lf >= 2
        // comes first because lf - 2 would wrap around for an LF at the very start.
        for (std::size_t lf = reply.find('\n'); lf != std::string::npos; lf = reply.find('\n', lf + 1))
            EXPECT_TRUE(lf >= 2 && reply.compare(lf - 2, 2, "\r\r") == 0) << "every line end CR CR LF, at " << lf;
    }
    {
        // Echoed at once, answered only after the silence; what was typed meanwhile is counted.
        LoggedIn r("[faults]\nbusy_at = sh flash\nbusy_ms = 15000\n");
        r.client->Take();
        // The silence is measured from here: only the echo after about 14 seconds, the prompt no
        // sooner than 15.
        const std::int64_t sent = r.loop.Now();
        r.client->Send("sh flash\r\n");
        ASSERT_TRUE(r.client->WaitFor("sh flash\r\n"));
        r.loop.RunFor(14000);
        EXPECT_EQ(r.client->text, "sh flash\r\n");
        ASSERT_TRUE(r.client->WaitFor("Manager > ", 5000));
        EXPECT_GE(r.loop.Now() - sent, 15000);
        EXPECT_EQ(r.router.TypedWhileBusy(), 0);
        r.client->Send("sh flash\r\n");
        r.loop.RunFor(1000);
        // An empty line typed one second into the second silence. It is kept and read afterwards,
        // hence two prompts in a row below, and it raises the count from 0 to 1.
        r.client->Send("\r\n");
        ASSERT_TRUE(r.client->WaitFor("Manager > \r\nManager > ", 30000)) << "read once the command is done";
        EXPECT_EQ(r.router.TypedWhileBusy(), 1);
    }
    {
        // "sh file" also matches the longer "sh file=*.rez", so the beginning of the command is
        // enough.
        LoggedIn r("[faults]\nendless_at = sh file\n");
        r.client->Take();
        r.client->Send("sh file=*.rez\r\n");
        r.loop.RunFor(60000);
        const std::string out = r.client->Take();
        EXPECT_NE(out.find("Collecting flash information ...\r\n"), std::string::npos);
        EXPECT_GE(std::count(out.begin(), out.end(), '\n'), 50);
        // After a minute and at least 50 lines there is still no prompt, so a client waiting for
        // one would not see the command end.
        EXPECT_EQ(out.find("> "), std::string::npos);
    }
    {
        VirtualLoop loop;
        Router router(loop, MakeScenario("[faults]\ntelnet_go_ahead = yes\n"));
        std::string error;
        ASSERT_TRUE(router.Listen("127.0.0.2", 0, error));
        TcpClient c(loop, router.TelnetAddress());
        // FF F9 is Telnet's Go Ahead, sent after the prompt while the router waits for input.
        ASSERT_TRUE(c.WaitFor("login: \xFF\xF9"));
        // The client answers with IAC DONT ECHO right in front of the name. The router has to take
        // the three bytes out of the line, or "manager" would not be read as typed; the last check
        // finds them kept apart.
        c.Send("\xFF\xFE\x01manager\r\n");
        ASSERT_TRUE(c.WaitFor("Password: \xFF\xF9"));
        EXPECT_EQ(router.TelnetAnswers(), "\xFF\xFE\x01");
    }
}
