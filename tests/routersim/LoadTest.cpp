// "load file=" really fetches the file by TFTP: from a plain server in the test and from the
// installer's own TTFTPsrv, with lost packets, and with the failures a transfer can meet.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "SimHarness.h"
#include "transport/TFTPsrv.h"

using namespace sim;

namespace {

// Fills n bytes with a repeatable pattern. The term i * 131 alone repeats every 256 bytes, which
// would make all 512-byte TFTP blocks equal; i >> 9 adds the block's index. With seed 1, byte 0 is
// 17 and byte 512 is 18, so a lost, doubled or swapped block changes the content.
std::string Bytes(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 9)) & 0xFF);
    return s;
}

// 64-bit FNV-1a: xor the byte in, then multiply, wrapping at 64 bits. The loop takes unsigned char
// so that bytes above 127 are not sign-extended. The tests compare the result with the hash the
// flash keeps, so both must use the same steps.
std::uint64_t Fnv(const std::string& s) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The text ends inside [tftp], so a test can append another key of that section, such as source,
// or open a new section.
const char* const kRouter = "[flash]\nfiles = old.rez:100\nfree = 100000\n[tftp]\ntimeout = 2\nretries = 3\n";

// Sends a load command the way the installer does and waits for the router's last word on it.
std::string Load(LoggedIn& r, const std::string& file, const std::string& server = "127.0.0.1") {
    // Drops older output, so that the search below cannot match an earlier load's message.
    r.client->Take();
    r.client->Send("\r\nload file=" + file + " server=" + server + " dest=flash\r\n");
    // "File transfer" begins the success text and the failure text alike, "Error" stands for a
    // refusal. The result of the wait is not checked: after 120 seconds of virtual time the caller
    // gets whatever came and its own expectations fail.
    r.loop.RunUntilFor(
        [&] {
            return r.client->text.find("File transfer") != std::string::npos ||
                   r.client->text.find("Error") != std::string::npos ||
                   r.client->text.find("Flash compacting...") != std::string::npos;
        },
        120000);
    // The wait ends at the first words of a message; this lets the rest of it arrive.
    r.loop.RunFor(100);
    return r.client->Take();
}

}  // namespace

// The sizes cover the ways a transfer can end: 1300 bytes are 512 + 512 + 276, closed by a short
// block; 1024 fill two blocks and need an empty third one; 0 is a single empty block.
TEST(RouterLoad, FetchesFromAPlainServerAndListsTheSizeReceived) {
    for (std::size_t size : {std::size_t(1300), std::size_t(1024), std::size_t(0)}) {
        LoggedIn r(kRouter);
        MemoryTftpServer server(r.loop);
        server.files["new.rez"] = Bytes(size, 1);
        r.router.SetTftpPort(server.Port());

        const std::string reply = Load(r, "new.rez");
        EXPECT_NE(reply.find("File transfer successfully completed."), std::string::npos) << size << reply;
        EXPECT_EQ(TGlobalMethod::GetLoadStatus(r.Command("sh load")), "Load Complete");
        EXPECT_EQ(TGlobalMethod::GetFlashFileSize("new.rez", r.Command("sh file=*.rez")), std::to_string(size));
        const Flash::File* f = r.router.FlashFiles().Find("new.rez");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->hash, Fnv(server.files["new.rez"]));
        EXPECT_TRUE(f->data == server.files["new.rez"]) << "the flash holds the bytes received";
        // Free space falls by exactly the bytes received, 100000 to 98700 for 1300. The cast keeps
        // the subtraction signed.
        EXPECT_EQ(r.router.FlashFiles().Free(), 100000 - std::int64_t(size));
    }
}

TEST(RouterLoad, FetchesFromTheAddressItIsReachedAtOrTheScenariosSource) {
    const std::pair<const char*, const char*> cases[] = {{"", "127.0.0.2"},
                                                         {"source = 127.0.0.12\n", "127.0.0.12"}};
    for (const auto& [source, from] : cases) {
        LoggedIn r(std::string(kRouter) + source);
        MemoryTftpServer server(r.loop);
        server.files["new.rez"] = Bytes(600, 4);
        r.router.SetTftpPort(server.Port());
        EXPECT_NE(Load(r, "new.rez").find("File transfer successfully completed."), std::string::npos) << from;
        ASSERT_EQ(server.requestsFrom.size(), 1u) << from;
        EXPECT_EQ(server.requestsFrom[0].IpText(), from);
    }
}

TEST(RouterLoad, LostPacketsAreRecoveredByRetries) {
    LoggedIn r(std::string(kRouter) + "[faults]\ntftp_loss = 0.3\nseed = 5\n");
    MemoryTftpServer server(r.loop);
    server.files["big.rez"] = Bytes(20 * 512 + 7, 2);
    r.router.SetTftpPort(server.Port());
    ASSERT_NE(Load(r, "big.rez").find("File transfer successfully completed."), std::string::npos);
    // 20 * 512 + 7 bytes take 21 blocks, the last with 7 bytes. The server counts repeats too, so
    // more than 21 proves that loss really happened; the hash then shows that repeated blocks did
    // not spoil the file.
    EXPECT_GT(server.dataPackets, 21);
    const Flash::File* f = r.router.FlashFiles().Find("big.rez");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->hash, Fnv(server.files["big.rez"]));
}

TEST(RouterLoad, FetchesFromTheInstallersOwnServer) {
    // The process id keeps test runs side by side out of each other's directory; mkdir fails if
    // the directory is already there.
    const std::string dir = ::testing::TempDir() + "routersim-tftp-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    const std::string content = Bytes(3000, 3);
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // the server reads it.
    std::ofstream(dir + "vx500-240.rez", std::ios::binary) << content;

    LoggedIn r(kRouter);
    TTFTPsrv server(r.loop);
    server.SetRootPath(dir);
    server.SetBindAddress("127.0.0.1");
    server.SetPort(0);
    std::string serverError;
    server.OnError = [&](TTFTPsrv&, int, const std::string& msg) { serverError = msg; };
    server.Start();
    ASSERT_TRUE(server.Active()) << serverError;
    // Port 0 lets the system choose, so the real port is known only once the server has started.
    r.router.SetTftpPort(server.LocalAddress().port);

    ASSERT_NE(Load(r, "vx500-240.rez").find("File transfer successfully completed."), std::string::npos);
    EXPECT_EQ(TGlobalMethod::GetFlashFileSize("vx500-240.rez", r.Command("sh file=*.rez")), "3000");
    const Flash::File* f = r.router.FlashFiles().Find("vx500-240.rez");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->hash, Fnv(content));
    // A file the server does not have.
    const std::string missing = Load(r, "absent.rez");
    EXPECT_NE(missing.find("File transfer failed"), std::string::npos) << missing;
    EXPECT_NE(missing.find("File not found"), std::string::npos) << missing;

    server.Stop();
    // rmdir removes only an empty directory, so the file goes first.
    std::remove((dir + "vx500-240.rez").c_str());
    ::rmdir(dir.c_str());
}

// One router goes through all the failures in turn, so the order counts: the flash must stay as it
// was until the last step starts a compaction.
TEST(RouterLoad, NaturalFailuresGiveTheRouterTexts) {
    LoggedIn r("[flash]\nfiles = old.rez:100\nfree = 1000\n[tftp]\ntimeout = 2\nretries = 2\n");
    MemoryTftpServer server(r.loop);
    server.files["big.rez"] = Bytes(1300, 4);
    r.router.SetTftpPort(server.Port());

    std::string reply = Load(r, "missing.rez");
    EXPECT_NE(reply.find("File transfer failed"), std::string::npos);
    EXPECT_NE(reply.find("File not found"), std::string::npos);
    EXPECT_EQ(TGlobalMethod::GetLoadStatus(r.Command("sh load")), "Load Failed");

    // The test server still sends the message "File not found" with the new code, so "Access
    // violation" must be the router's own wording for code 2.
    server.errorCode = 2;
    reply = Load(r, "missing.rez");
    EXPECT_NE(reply.find("Access violation"), std::string::npos) << reply;

    // 1300 bytes do not fit in the 1000 free, and no entry of that name may remain in the flash.
    reply = Load(r, "big.rez");
    EXPECT_NE(reply.find("Error"), std::string::npos);
    EXPECT_NE(reply.find("space for file."), std::string::npos) << reply;
    EXPECT_EQ(r.router.FlashFiles().Find("big.rez"), nullptr);

    // The server has no old.rez either, so this text comes from the check against the flash and
    // not from the server's answer.
    reply = Load(r, "old.rez");
    EXPECT_NE(reply.find("Error"), std::string::npos);
    EXPECT_NE(reply.find("The existing file must be deleted before overwriting."), std::string::npos);

    // The next port up, except that 65535 + 1 would not fit in 16 bits. The file is too big for
    // the flash, yet the silence is what gets reported, since no data came.
    r.router.SetTftpPort(server.Port() == 65535 ? 65534 : server.Port() + 1);  // nobody there
    reply = Load(r, "big.rez");
    EXPECT_NE(reply.find("No response"), std::string::npos) << reply;

    r.Command("act flash comp");
    EXPECT_NE(Load(r, "big.rez").find("Flash compacting..."), std::string::npos);
}
