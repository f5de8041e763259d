/*
 * Checks how scenario text in ini form becomes a Scenario, without starting a router. Good text is
 * parsed and the resulting fields compared, including values the text leaves out; bad text must
 * make Parse return false with an error that points to the mistake. The last test loads the
 * example files from the source tree, so a change to the parser that breaks one of them shows up
 * here. Each parse fills a fresh Scenario, so nothing carries over between cases.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "IniFile.h"
#include "Scenario.h"

TEST(RouterScenario, ReadsTheDocumentedKeysWithTheirComments) {
    const char* ini = R"(
[router]
product = VX500          ; model name in the system reply
release = 2.3.0          ; running firmware version
patch = 1                ; patch level
memory = 16384           ; DRAM size
security = off           ; on | off
echo = on                ; echo typed commands
[user manager]
password = fri;end       ; a ";" inside a word stays
privilege = Manager      ; e.g. "Sec Off" for a security officer
[flash]
files = old.rez:2345678, old.hlp:5000, cfg.rsc:1200
free = 16000000
compaction = 120         ; estimate the flash status shows, seconds
compaction_run = 30      ; how long a compaction runs, seconds
[faults]
load_error = Write_Error
tftp_loss = 0.25
line_ends = LFCR
)";
    Scenario sc;
    std::string error;
    ASSERT_TRUE(Scenario::Parse(ini, sc, error)) << error;
    EXPECT_EQ(sc.product, "VX500");
    // The patch level is kept as text padded to two digits, so 1 becomes "01"; the next test has
    // 123 refused.
    EXPECT_EQ(sc.patch, "01");
    EXPECT_FALSE(sc.security);
    ASSERT_EQ(sc.users.size(), 1u);
    // A ";" with no space before it belongs to the value, while the one after the spaces starts a
    // comment.
    EXPECT_EQ(sc.users[0].password, "fri;end");
    ASSERT_EQ(sc.files.size(), 3u);
    EXPECT_EQ(sc.files[0].name, "old.rez");
    EXPECT_EQ(sc.files[0].size, 2345678);
    EXPECT_EQ(sc.compactionRun, 30);
    // The text names no current or preferred release; both fall back to old.rez, the only .rez
    // file listed.
    EXPECT_EQ(sc.currentRelease, "old.rez");
    EXPECT_EQ(sc.preferredRelease, "old.rez");
    // The value was written Write_Error, so the case of a fault's name does not matter.
    EXPECT_EQ(sc.faults.loadError, LoadFault::WriteError);
    EXPECT_DOUBLE_EQ(sc.faults.tftpLoss, 0.25);
    EXPECT_EQ(sc.faults.lineEnds, LineEnds::LfCr);
}

// An unknown key or section and a bad value are reported by name. Text that has no key, or a key
// before any section, is reported by its line number, counted from 1.
TEST(RouterScenario, MistakesAreErrorsThatNameTheKey) {
    const struct {
        const char* ini;
        const char* mentions;
    } cases[] = {
        {"[router]\nprodukt = VX500\n", "produkt"},
        {"[router]\npatch = 123\n", "patch"},
        {"[router]\nrelease = 2.3.0.1.7\n", "release"},
        {"[router]\nmemory = 1048576\n", "memory"},
        {"[router]\nsecurity = maybe\n", "security"},
        {"[flash]\nfiles = old.rez\n", "files"},
        {"[flash]\nfree = lots\n", "free"},
        {"[fault]\nlocked = yes\n", "fault"},
        {"[faults]\nload_error = disk_on_fire\n", "load_error"},
        {"[faults]\ntftp_loss = 1.5\n", "tftp_loss"},
        {"[tftp]\nsource = 192.168.1.12\n", "source"},  // loopback alone
        {"[tftp]\nsource = router-b\n", "source"},
        {"[faults]\nset_pref_error = file_not_found\n", "set_pref_error"},
        {"[router]\njust some words\n", "line 2"},
        {"product = VX500\n", "line 1"},
    };
    for (const auto& c : cases) {
        Scenario sc;
        std::string error;
        EXPECT_FALSE(Scenario::Parse(c.ini, sc, error)) << c.ini;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.ini << " -> " << error;
    }
}

// A scenario that lists no users can still be logged in to. The last lookup shows that user names
// are matched with their case.
TEST(RouterScenario, WithoutUsersTheManagerAccountExists) {
    Scenario sc;
    std::string error;
    ASSERT_TRUE(Scenario::Parse("[router]\nproduct = VX130\n", sc, error)) << error;
    ASSERT_NE(sc.FindUser("manager"), nullptr);
    EXPECT_EQ(sc.FindUser("manager")->password, "friend");
    EXPECT_EQ(sc.FindUser("Manager"), nullptr);
}

TEST(RouterScenario, EveryExampleScenarioLoads) {
    int count = 0;
    // The macro must expand to a string literal, as it is joined to the path at compile time.
    for (const auto& entry : std::filesystem::directory_iterator(MORVANE_SOURCE_DIR "/examples/router")) {
        if (entry.path().extension() != ".ini") continue;
        Scenario sc;
        std::string error;
        // EXPECT rather than ASSERT, so one bad example does not hide the others.
        EXPECT_TRUE(Scenario::LoadFile(entry.path().string(), sc, error)) << error;
        ++count;
    }
    // Without this floor, a directory holding no .ini files would pass with nothing checked.
    EXPECT_GE(count, 5);
}
