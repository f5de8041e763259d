#include "app/LogWriter.h"

#include <gtest/gtest.h>

#include "FakeRunRecord.h"
#include "TempFolder.h"
#include "platform/files/FileIO.h"
#include "platform/ui/ScriptedOperator.h"

namespace {

const LocalDateTime kClosed{2026, 12, 15, 1, 46, 50};

TEST(LogWriter, NamesTheStatusLogByTheMomentOfClosing) {
    EXPECT_EQ(LogWriter::StatusLogName(kClosed), "261215_014650.log");
    EXPECT_EQ(LogWriter::StatusLogName({2000, 1, 2, 23, 5, 9}), "000102_230509.log");
    // The year keeps its last two digits, so 2109 gives 09, and midnight is written out as six
    // zeros.
    EXPECT_EQ(LogWriter::StatusLogName({2109, 10, 31, 0, 0, 0}), "091031_000000.log");
}

// The writer is declared last because it is built from the clock and the operator, which must
// exist by then. The startup folder takes the logs first; temp is the fallback.
struct Fixture {
    TempFolder startup, temp;
    FixedClock clock{kClosed};
    ScriptedOperator op;
    FakeRunRecord run;
    LogWriter writer{clock, op};
};

TEST(LogWriter, WritesTheTextsInTheSystemsEncodingAndReplacesOldFiles) {
    Fixture f;
    f.run.status = "line 1\r\nline 2\r\n\xE3\x81\x82 last";
    // CR LF, bare LF, bare CR and the byte FF, which UTF-8 never contains, would each show up a
    // writer that tidies line ends or drops bytes it cannot decode.
    f.run.transcript = "router> sh sys\r\n\r\nbare LF\nbare CR\r\xFF";
    // The old files are far longer than the new texts, so a writer that failed to truncate would
    // leave a tail of o's behind.
    f.startup.Write("261215_014650.log", std::string(10000, 'o'));
    f.startup.Write("debug.log", std::string(10000, 'o'));

    auto result = f.writer.WriteRunLogs(f.run, f.startup.Path(), f.temp.Path(), /*errorExit=*/true);
    // The ANSI code page on Windows; elsewhere the bytes as held, line ends untouched.
    EXPECT_EQ(f.startup.Read("261215_014650.log"), ToSystemTextEncoding(f.run.status));
    EXPECT_EQ(f.startup.Read("debug.log"), ToSystemTextEncoding(f.run.transcript));
#ifndef _WIN32
    EXPECT_EQ(f.startup.Read("261215_014650.log"), f.run.status);
    EXPECT_EQ(f.startup.Read("debug.log"), f.run.transcript);
#endif
    ASSERT_EQ(result.written.size(), 2u);
    EXPECT_FALSE(result.written[0].fellBack);
    EXPECT_TRUE(result.failed.empty());
    EXPECT_TRUE(f.op.Boxes().empty());
}

TEST(LogWriter, TheStatusLogEndsWithTheAddressTheRouterFetchedFrom) {
    struct Case {
        const char* status;
        ServerAddress server;
        std::string log;
    };
    const std::string line = "TFTPサーバのアドレス: 192.168.1.20 (Telnet接続のPC側アドレス)\r\n";
    const Case cases[] = {
        {"router> load\r\n", {"192.168.1.20", ServerAddress::Source::TelnetConnection}, "router> load\r\n" + line},
        // The router's last words without a line end: the address goes on a line of its own.
        {"router> ", {"192.168.1.20", ServerAddress::Source::TelnetConnection}, "router> \r\n" + line},
        // No address chosen (the install never began): the text alone.
        {"text", {}, "text"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.run.status = c.status;
        f.run.server = c.server;
        f.writer.WriteRunLogs(f.run, f.startup.Path(), f.temp.Path(), /*errorExit=*/true);
        EXPECT_EQ(f.startup.Read("261215_014650.log"), ToSystemTextEncoding(c.log)) << c.status;
        EXPECT_EQ(f.startup.Read("debug.log"), "") << "the transcript stays as it was";
    }
    // Nothing in the status window: no status log, address or not.
    Fixture f;
    f.run.server = {"192.168.1.20", ServerAddress::Source::TelnetConnection};
    f.writer.WriteRunLogs(f.run, f.startup.Path(), f.temp.Path(), /*errorExit=*/false);
    EXPECT_FALSE(f.startup.Exists("261215_014650.log"));
}

TEST(LogWriter, DebugLogOnlyAfterAFailure) {
    Fixture f;
    f.run.status = "done";
    f.run.transcript = "everything";
    f.writer.WriteRunLogs(f.run, f.startup.Path(), f.temp.Path(), /*errorExit=*/false);
    EXPECT_TRUE(f.startup.Exists("261215_014650.log"));
    EXPECT_FALSE(f.startup.Exists("debug.log"));
}

// The rows add up to two rules. The status log needs a status text, whatever the exit. The debug
// log needs an error exit and at least one text of the two, so a failure with a status but no
// transcript still leaves a debug.log, while a failure with neither leaves no file.
TEST(LogWriter, WhichLogsAreWrittenByWhatTheRunHolds) {
    struct Case {
        const char* status;
        const char* transcript;
        bool errorExit;
        bool statusLog, debugLog;
    };
    const Case cases[] = {
        {"", "", true, false, false},
        {"", "", false, false, false},
        {"", "login prompt", false, false, false},
        // A failure before the status window showed anything keeps the router's words.
        {"", "login prompt", true, false, true},
        {"done", "everything", false, true, false},
        {"failed", "", true, true, true},
        {"failed", "everything", true, true, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.run.status = c.status;
        f.run.transcript = c.transcript;
        auto result = f.writer.WriteRunLogs(f.run, f.startup.Path(), f.temp.Path(), c.errorExit);
        const std::string label = std::string("status \"") + c.status + "\" transcript \"" + c.transcript +
                                  "\" errorExit " + (c.errorExit ? "yes" : "no");
        EXPECT_EQ(f.startup.Exists("261215_014650.log"), c.statusLog) << label;
        EXPECT_EQ(f.startup.Exists("debug.log"), c.debugLog) << label;
        if (c.debugLog) {
            // In the row with status failed and no transcript this demands a file that exists and
            // is empty.
            EXPECT_EQ(f.startup.Read("debug.log"), c.transcript) << label;
        }
        EXPECT_EQ(result.written.size(), std::size_t(c.statusLog) + std::size_t(c.debugLog)) << label;
        if (!c.statusLog && !c.debugLog) {
            // An empty folder also rules out a log under some unexpected name.
            EXPECT_TRUE(std::filesystem::is_empty(f.startup.Path())) << label;
        }
    }
}

TEST(LogWriter, SecondFailedRunAddsADatedLogAndReplacesDebugLog) {
    Fixture f;
    f.run.status = "first";
    f.run.transcript = "first transcript";
    f.writer.WriteRunLogs(f.run, f.startup.Path(), f.temp.Path(), true);
    // Moving the clock after the writer was built shows that the time is read at each write:
    // 02:00:01 gives a second dated file next to the first.
    f.clock.Set({2026, 12, 15, 2, 0, 1});
    f.run.status = "second";
    f.run.transcript = "second";
    f.writer.WriteRunLogs(f.run, f.startup.Path(), f.temp.Path(), true);
    EXPECT_EQ(f.startup.Read("261215_014650.log"), "first");
    EXPECT_EQ(f.startup.Read("261215_020001.log"), "second");
    EXPECT_EQ(f.startup.Read("debug.log"), "second");
}

TEST(LogWriter, UnwritableStartFolderFallsBackToTheTemporaryFolder) {
    Fixture f;
    f.run.status = "status";
    f.run.transcript = "transcript";
    // A start folder that has gone away cannot take files, whoever runs the test.
    const std::string gone = f.startup.File("removed");
    auto result = f.writer.WriteRunLogs(f.run, gone, f.temp.Path(), true);

    EXPECT_EQ(f.temp.Read("261215_014650.log"), "status");
    EXPECT_EQ(f.temp.Read("debug.log"), "transcript");
    ASSERT_EQ(result.written.size(), 2u);
    EXPECT_TRUE(result.written[0].fellBack);
    // Both logs fell back, yet the operator sees one box for the two.
    ASSERT_EQ(f.op.Boxes().size(), 1u);
    const RecordedBox& box = f.op.Boxes()[0];
    EXPECT_EQ(box.caption, "書き込みエラー");
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_NE(box.text.find(gone), std::string::npos) << "names the folder that refused";
    EXPECT_NE(box.text.find(f.temp.File("261215_014650.log")), std::string::npos) << "names where it went";
    EXPECT_NE(box.text.find(f.temp.File("debug.log")), std::string::npos);
}

TEST(LogWriter, TemporaryFolderNeverReplacesOrFollowsWhatIsThere) {
#ifndef _WIN32
    Fixture f;
    f.run.status = "status";
    f.run.transcript = "transcript";
    // In a shared temporary folder others may have put files, or links to our own files, under
    // the names of the logs.
    TempFolder elsewhere;
    const std::string victim = elsewhere.Write("victim", "keep me");
    // A writer that opened debug.log here would follow the link and overwrite the victim file.
    std::filesystem::create_symlink(victim, f.temp.File("debug.log"));
    f.temp.Write("261215_014650.log", "someone else's");

    auto result = f.writer.WriteRunLogs(f.run, f.startup.File("removed"), f.temp.Path(), true);
    EXPECT_EQ(elsewhere.Read("victim"), "keep me");
    EXPECT_EQ(f.temp.Read("261215_014650.log"), "someone else's");
    ASSERT_EQ(result.written.size(), 2u);
    EXPECT_TRUE(result.failed.empty());
    // A taken name gets -1 before the extension, and result.written reports the name really used.
    EXPECT_EQ(result.written[0].path, f.temp.File("261215_014650-1.log"));
    EXPECT_EQ(f.temp.Read("261215_014650-1.log"), "status");
    EXPECT_EQ(result.written[1].path, f.temp.File("debug-1.log"));
    EXPECT_EQ(f.temp.Read("debug-1.log"), "transcript");
    // The router's transcript is for this user only.
    EXPECT_EQ(std::filesystem::status(f.temp.File("debug-1.log")).permissions() & std::filesystem::perms::others_all,
              std::filesystem::perms::none);
    ASSERT_EQ(f.op.Boxes().size(), 1u);
    EXPECT_NE(f.op.Boxes()[0].text.find(f.temp.File("debug-1.log")), std::string::npos) << "names where it went";
#endif
}

TEST(LogWriter, NowhereToWriteReportsThePaths) {
    Fixture f;
    f.run.status = "status";
    const std::string gone = f.startup.File("removed");
    const std::string goneToo = f.temp.File("removed");
    auto result = f.writer.WriteRunLogs(f.run, gone, goneToo, false);

    EXPECT_TRUE(result.written.empty());
    // No transcript and no error exit, so the status log is the one log that can fail.
    ASSERT_EQ(result.failed.size(), 1u);
    ASSERT_EQ(f.op.Boxes().size(), 1u);
    const RecordedBox& box = f.op.Boxes()[0];
    EXPECT_EQ(box.icon, MsgIcon::Error);
    EXPECT_NE(box.text.find(gone + kSep + "261215_014650.log"), std::string::npos);
    EXPECT_NE(box.text.find(goneToo + kSep + "261215_014650.log"), std::string::npos);
}

}  // namespace
