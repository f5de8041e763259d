#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../NetQuirks.h"
#include "TFTPFixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

using namespace tftptest;
using Strings = std::vector<std::string>;

// One file size with the DATA payload sizes and events it must produce. The closing short block is
// listed too, even when it is empty.
struct SizeCase {
    std::size_t size;
    std::vector<std::size_t> blocks;
    Strings events;
};

class TFTPSizes : public TFTPTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TFTPSizes, SendsTheFileInBlocksWithItsEventsInOrder) {
    const SizeCase& c = GetParam();
    const std::string data = Pattern(c.size);
    Write("fw.rez", data);
    StartServer();
    client.autoAck = true;
    client.Send(Rrq("fw.rez"), server);
    Settle();
    EXPECT_EQ(client.dataSizes, c.blocks);
    EXPECT_EQ(client.content, data);
    // With autoAck the DATA packets do not land here, so an entry would be some other reply, such
    // as an ERROR.
    EXPECT_TRUE(client.packets.empty());
    EXPECT_EQ(What(), c.events);
    EXPECT_EQ(srv.State(), TTFTPsrv::tsIdle);
    // The peer's address stays readable after the transfer has finished and the state is idle
    // again.
    EXPECT_EQ(srv.Peer(), client.Address());
    for (auto& e : events) EXPECT_EQ(e.at, 0) << e;  // nothing waited for a timer
}

// A payload shorter than 512 bytes marks the end, so 512 bytes need a full block and an empty one,
// and the second progress repeats 512 because the empty block adds nothing. 1000 bytes split into
// 512 + 488 and need no empty block.
INSTANTIATE_TEST_SUITE_P(
    Files, TFTPSizes,
    ::testing::Values(
        SizeCase{0, {0}, {"transfer start", "progress 0", "transfer finish"}},
        SizeCase{512, {512, 0}, {"transfer start", "progress 512", "progress 512", "transfer finish"}},
        SizeCase{1000, {512, 488}, {"transfer start", "progress 512", "progress 1000", "transfer finish"}}));

TEST_F(TFTPTest, FilesSpanningSeveralReadsGoOutWholeAndInOrder) {
    // The file is read far ahead of the blocks; its pieces must join seamlessly, also when the
    // file ends exactly at the end of a piece.
    const std::size_t piece = TTFTPsrv::ReadAheadSize;
    // The sizes end exactly on a piece, 100 bytes into a third piece, and one byte short of three
    // whole pieces.
    for (std::size_t size : {piece, 2 * piece + 100, 3 * piece - 1}) {
        SCOPED_TRACE(size);
        const std::string data = Pattern(size);
        Write("fw.rez", data);
        StartServer();
        client.autoAck = true;
        // The client outlives each round, so what it gathered for the previous size has to be
        // cleared by hand.
        client.content.clear();
        client.dataSizes.clear();
        client.Send(Rrq("fw.rez"), server);
        Settle();
        EXPECT_EQ(client.content, data);
        // The division rounds down and the 1 adds the closing short block: 1000 / 512 + 1 = 2, and
        // 512 / 512 + 1 = 2 as well. It is an ASSERT because back() below needs a non-empty
        // vector.
        ASSERT_EQ(client.dataSizes.size(), size / 512 + 1);
        EXPECT_EQ(client.dataSizes.back(), size % 512);
        std::size_t progress = 0;
        for (auto& e : events)
            if (e.what.rfind("progress ", 0) == 0) ++progress;
        EXPECT_EQ(progress, size / 512 + 1);
        EXPECT_EQ(events.back().what, "transfer finish");
        srv.Stop();
    }
}

// 1000 bytes make block 1 of 512 bytes and block 2 of 488. Repeating the ACK before the
// outstanding block asks for that block again, and the test does so once for each of the two.
TEST_F(TFTPTest, AnAckOfThePreviousBlockResendsAtOnceWithoutARetry) {
    const std::string data = Pattern(1000);
    Write("fw.rez", data);
    StartServer();
    client.Send(Rrq("fw.rez"), server);
    loop.RunFor(100);
    ASSERT_EQ(client.packets.size(), 1u);
    const std::string block1 = client.packets[0].bytes;
    // The explicit length keeps the zero bytes, which would otherwise end the literal. The header
    // is opcode 3 (DATA) and block 1, each two bytes with the high byte first.
    EXPECT_EQ(block1, std::string("\0\3\0\1", 4) + data.substr(0, 512));

    client.Send(Ack(0), server);  // "block 0" is the one before block 1
    loop.RunFor(100);
    ASSERT_EQ(client.packets.size(), 2u);
    EXPECT_EQ(client.packets[1].bytes, block1);
    // The time equals that of the duplicate ACK, which shows that the resend did not wait for the
    // timeout.
    EXPECT_EQ(client.packets[1].at, 100);

    client.Send(Ack(1), server);
    loop.RunFor(100);
    // Block 2 is outstanding by now, so this second ACK of block 1 counts as one for the previous
    // block and brings block 2 again instead of moving on.
    client.Send(Ack(1), server);
    loop.RunFor(100);
    ASSERT_EQ(client.packets.size(), 4u);
    EXPECT_EQ(client.packets[2].bytes, std::string("\0\3\0\2", 4) + data.substr(512));
    EXPECT_EQ(client.packets[3].bytes, client.packets[2].bytes);

    client.Send(Ack(2), server);
    Settle();
    // Neither resend leaves a trace in the log: no retry is counted and no progress is repeated.
    EXPECT_EQ(What(), (Strings{"transfer start", "progress 512", "progress 1000", "transfer finish"}));
}

// Settings for a client that never answers, with the expected result. maxTimeout is in seconds,
// while the times in sends and events are in milliseconds.
struct TimeoutCase {
    int maxTimeout;
    int maxRetry;
    std::vector<std::int64_t> sends;  // when block 1 went out
    std::vector<Event> events;        // after the first progress
};

class TFTPTimeouts : public TFTPTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(TFTPTimeouts, ASilentClientGetsTheBlockAgainThenTheServerGivesUpSilently) {
    const TimeoutCase& c = GetParam();
    // 700 bytes need two blocks, so a wrong advance without an ACK would show up as block 2.
    Write("fw.rez", Pattern(700));
    srv.SetMaxTimeout(c.maxTimeout);
    srv.SetMaxRetry(c.maxRetry);
    StartServer();
    client.Send(Rrq("fw.rez"), server);
    Settle();
    std::vector<std::int64_t> sends;
    for (auto& p : client.packets) {
        EXPECT_EQ(Op(p.bytes), 3) << "no ERROR packet on a time-out";
        EXPECT_EQ(Block(p.bytes), 1);
        sends.push_back(p.at);
    }
    EXPECT_EQ(sends, c.sends);
    // The first two events are the transfer start and the first progress. Without this check,
    // begin() + 2 could run past the end of a shorter log.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(std::vector<Event>(events.begin() + 2, events.end()), c.events);
    EXPECT_EQ(srv.State(), TTFTPsrv::tsIdle);
}

// The server gives up after (maxRetry + 1) waits: 10 s with 4 retries sends at 0 to 40 s and ends
// at 50 s. With 0 retries the first expired wait ends the transfer. A maxTimeout of 0 behaves like
// 1 second, not like an immediate timeout.
INSTANTIATE_TEST_SUITE_P(
    Waits, TFTPTimeouts,
    ::testing::Values(
        TimeoutCase{10,
                    4,
                    {0, 10000, 20000, 30000, 40000},
                    {{10000, "retry 1"},
                     {20000, "retry 2"},
                     {30000, "retry 3"},
                     {40000, "retry 4"},
                     {50000, "timeout"},
                     {50000, "transfer finish"}}},
        TimeoutCase{10, 0, {0}, {{10000, "timeout"}, {10000, "transfer finish"}}},
        TimeoutCase{0,
                    2,
                    {0, 1000, 2000},
                    {{1000, "retry 1"}, {2000, "retry 2"}, {3000, "timeout"}, {3000, "transfer finish"}}},
        TimeoutCase{1, 1, {0, 1000}, {{1000, "retry 1"}, {2000, "timeout"}, {2000, "transfer finish"}}}));

TEST_F(TFTPTest, TheWaitCountsFromEachSendAndMaxTimeoutIsReadAtEachTick) {
    Write("fw.rez", Pattern(1000));
    StartServer();
    client.Send(Rrq("fw.rez"), server);
    loop.RunFor(2500);
    client.Send(Ack(1), server);  // block 2 goes out at 2500
    loop.RunFor(100);
    // Changed at 2600, while block 2 is already waiting. The resend is due at 2500 + 3000 = 5500,
    // so the new limit applies to the running wait but is measured from the moment the block was
    // sent.
    srv.SetMaxTimeout(3);
    Settle(20000);
    std::vector<std::int64_t> block2;
    for (auto& p : client.packets)
        if (Block(p.bytes) == 2) block2.push_back(p.at);
    ASSERT_GE(block2.size(), 2u);
    EXPECT_EQ(block2[0], 2500);
    EXPECT_EQ(block2[1], 5500);
}

// Runs on the default settings, which here show as a 10 s wait and 4 retries. Block 1 uses up
// three retries, yet block 2, sent at 35 s, still gets all four and times out at 35 + 5 * 10 = 85
// s. A count carried over from block 1 would end the transfer sooner.
TEST_F(TFTPTest, EachNewBlockHasItsOwnRetries) {
    Write("fw.rez", Pattern(1000));
    StartServer();
    client.Send(Rrq("fw.rez"), server);
    loop.RunFor(35000);  // block 1 resent at 10, 20 and 30 s
    client.Send(Ack(1), server);
    Settle();
    EXPECT_EQ(std::vector<Event>(events.begin() + 2, events.end()),
              (std::vector<Event>{{10000, "retry 1"},
                                  {20000, "retry 2"},
                                  {30000, "retry 3"},
                                  {35000, "progress 1000"},
                                  {45000, "retry 1"},
                                  {55000, "retry 2"},
                                  {65000, "retry 3"},
                                  {75000, "retry 4"},
                                  {85000, "timeout"},
                                  {85000, "transfer finish"}}));
}

TEST_F(TFTPTest, StrangersAndASecondReadRequestChangeNothing) {
    const std::string data = Pattern(1500);
    Write("fw.rez", data);
    Write("other.rez", "other");
    StartServer();
    client.Send(Rrq("fw.rez"), server);
    loop.RunFor(10);
    // A second client with its own socket, so its packets reach the server from an address other
    // than the peer's.
    Client stranger(loop);
    stranger.Send(Rrq("other.rez"), server);
    stranger.Send(Ack(1), server);
    stranger.Send(ErrorPacket(0, "go away"), server);
    client.Send(Rrq("other.rez"), server);  // the peer itself, mid-transfer
    loop.RunFor(10);
    EXPECT_TRUE(stranger.packets.empty());
    // Still just block 1: the peer's second request neither restarts the transfer nor switches to
    // the other file.
    ASSERT_EQ(client.packets.size(), 1u);
    EXPECT_EQ(Block(client.packets[0].bytes), 1);

    // Turned on only now, so block 1 stayed in packets and content starts with block 2. That is
    // why the comparison below begins at byte 512.
    client.autoAck = true;
    client.Send(Ack(1), server);
    Settle();
    EXPECT_EQ(client.content, data.substr(512));
    EXPECT_EQ(What(), (Strings{"transfer start", "progress 512", "progress 1024", "progress 1500",
                               "transfer finish"}));
}

TEST_F(TFTPTest, WriteRequestsUnknownOpcodesAndTruncatedPacketsGetNoReply) {
    Write("fw.rez", Pattern(600));
    StartServer();
    // Each literal with zero bytes is given its length, because otherwise the string would stop at
    // the first zero. The last entry is an empty datagram.
    const std::string junk[] = {
        std::string("\0\2fw.rez\0octet\0", 15),  // write request
        std::string("\0\3\0\1data", 8),          // DATA sent to a server
        std::string("\0\x09zz", 4),              // unknown opcode
        std::string("\x01", 1),                  // no opcode
        std::string("\0\5\0", 3),                // ERROR without its code
        std::string(),
    };
    for (auto& j : junk) client.Send(j, server);
    Settle(1000);
    EXPECT_TRUE(client.packets.empty());
    EXPECT_TRUE(events.empty());

    // A truncated ACK during a transfer neither ends nor advances it.
    client.Send(Rrq("fw.rez"), server);
    loop.RunFor(10);
    client.Send(std::string("\0\4\0", 3), server);
    loop.RunFor(10);
    ASSERT_EQ(client.packets.size(), 1u);
    // The server still waits for the ACK of block 1, so a valid ACK could carry the transfer on.
    EXPECT_EQ(srv.State(), TTFTPsrv::tsWaitAck);
}

struct NameCase {
    std::string name;
    std::string reply;  // expected packet, or "" for the file's first block
};

class TFTPNames : public TFTPTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(TFTPNames, RequestedNamesAreFoundRegardlessOfCaseAndKeptInsideTheFolder) {
    Write("Firmware.REZ", "firmware");
    Write("Sub/Inner.bin", "inner");
    // This file really exists above the served folder. A violation reply for it therefore shows
    // that the name was refused, not that nothing was found.
    Write("../outside.bin", "secret");
    StartServer();
    client.Send(GetParam().name == "<none>" ? std::string("\0\1", 2) : Rrq(GetParam().name), server);
    Settle(100);
    ASSERT_EQ(client.packets.size(), 1u);
    const std::string& p = client.packets[0].bytes;
    if (GetParam().reply.empty()) {
        EXPECT_EQ(Op(p), 3);
        // The first 4 bytes are the DATA header; the rest must be the content of one of the two
        // files inside the folder.
        EXPECT_TRUE(p.substr(4) == "firmware" || p.substr(4) == "inner") << p;
        EXPECT_EQ(What().front(), "transfer start");
    } else {
        EXPECT_EQ(p, GetParam().reply);
        // A refused request never becomes a transfer, so the only sign of it is the ERROR packet.
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(srv.State(), TTFTPsrv::tsIdle);
    }
}

const std::string kViolation = ErrorPacket(2, "File access violation");
const std::string kNotFound = ErrorPacket(1, "File not found");

// Both slashes separate folders, and letter case is ignored in folder and file names. A name
// containing ".." is refused even where it would lead back inside, as in sub\..\firmware.rez.
// Naming a folder is a violation too, while a well-formed path that leads to no file, including
// one that goes through a file as if it were a folder, gives "File not found".
INSTANTIATE_TEST_SUITE_P(
    Names, TFTPNames,
    ::testing::Values(NameCase{"firmware.rez", ""}, NameCase{"FIRMWARE.REZ", ""},
                      NameCase{"Firmware.REZ", ""}, NameCase{"sub/inner.BIN", ""},
                      NameCase{"SUB\\INNER.bin", ""}, NameCase{"./firmware.rez", ""},
                      NameCase{"", kViolation}, NameCase{"<none>", kViolation}, NameCase{".", kViolation},
                      NameCase{"sub", kViolation}, NameCase{"sub/", kViolation},
                      NameCase{"../outside.bin", kViolation}, NameCase{"sub/../../outside.bin", kViolation},
                      NameCase{"sub\\..\\firmware.rez", kViolation}, NameCase{"... /outside.bin", kViolation},
                      NameCase{"/etc/passwd", kViolation}, NameCase{"\\windows\\win.ini", kViolation},
                      NameCase{"C:\\boot.ini", kViolation}, NameCase{"c:firmware.rez", kViolation},
                      NameCase{"missing.rez", kNotFound}, NameCase{"nofolder/firmware.rez", kNotFound},
                      NameCase{"firmware.rez/x", kNotFound}));

#ifndef _WIN32
// Links below the served folder are refused wherever they point: alias.rez and subalias lead to
// places inside it and still get the violation reply.
TEST_F(TFTPTest, LinksInsideTheFolderDoNotLeadOutOfIt) {
    namespace fs = std::filesystem;
    Write("fw.rez", "firmware");
    Write("sub/inner.bin", "inner");
    fs::create_directories(base_ / "elsewhere");
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // a request can ask for it.
    std::ofstream(base_ / "elsewhere" / "outside.txt") << "secret";
    fs::create_directory_symlink(base_ / "elsewhere", dir_ / "escape");          // a folder outside
    fs::create_symlink(base_ / "elsewhere" / "outside.txt", dir_ / "out.txt");   // a file outside
    fs::create_symlink("../elsewhere/outside.txt", dir_ / "sub" / "up.txt");     // relative, outside
    fs::create_symlink("fw.rez", dir_ / "alias.rez");                             // a file inside
    fs::create_directory_symlink(dir_ / "sub", dir_ / "subalias");               // a folder inside
    fs::create_symlink(base_ / "nowhere", dir_ / "dangling.rez");
    StartServer();
    for (const char* name : {"escape/outside.txt", "ESCAPE/Outside.TXT", "out.txt", "sub/up.txt", "alias.rez",
                             "subalias/inner.bin", "dangling.rez", "escape/", "escape"}) {
        SCOPED_TRACE(name);
        client.packets.clear();
        client.Send(Rrq(name), server);
        Settle(100);
        ASSERT_EQ(client.packets.size(), 1u);
        EXPECT_EQ(client.packets[0].bytes, ErrorPacket(2, "File access violation"));
        EXPECT_EQ(srv.State(), TTFTPsrv::tsIdle);
    }
    EXPECT_TRUE(events.empty());

    // The folder itself may be reached through a link.
    fs::create_directory_symlink(dir_, base_ / "rootlink");
    // The server is already running, so the new root applies from the next request without a
    // restart.
    srv.SetRootPath((base_ / "rootlink").string() + "/");
    client.autoAck = true;
    client.Send(Rrq("SUB/inner.bin"), server);
    Settle(1000);
    EXPECT_EQ(client.content, "inner");
}
#endif

TEST_F(TFTPTest, AnyModeGetsTheBytesAsStoredAndOptionsAreIgnored) {
    // Mixes LF, CRLF and a bare CR. The netascii mode of the TFTP standard would translate line
    // ends, so equal content shows that the mode does not alter the bytes.
    const std::string data = "line one\nline two\r\nbare\rcr\0nul";
    Write("notes.txt", data);
    StartServer();
    client.autoAck = true;
    client.Send(Rrq("notes.txt", "netascii"), server);
    Settle();
    EXPECT_EQ(client.content, data);

    client.content.clear();
    // The literal is split after each \0 that comes before a digit, since "\00" or "\01" would be
    // read as a single octal escape. The length is needed because of the zeros inside.
    client.Send(Rrq("notes.txt", std::string("octet\0tsize\0"
                                             "0\0blksize\0"
                                             "1428\0",
                                             26)),
                server);
    Settle();
    EXPECT_EQ(client.dataSizes.back(), data.size()) << "no OACK, plain 512-byte blocks";
    EXPECT_EQ(client.content, data);
}

TEST_F(TFTPTest, AnErrorFromTheClientEndsTheTransferWithItsText) {
    Write("fw.rez", Pattern(2000));
    StartServer();
    client.Send(ErrorPacket(4, "idle"), server);  // no transfer: reported, nothing else
    loop.RunFor(10);
    client.Send(Rrq("fw.rez"), server);
    loop.RunFor(10);
    client.Send(ErrorPacket(2, "Access violation"), server);
    // 120 s outlasts the 50 s that the default wait and retries take, so a resend or a timeout
    // after the error would be caught.
    Settle(120000);
    EXPECT_EQ(
        What(),
        (Strings{"error 0 File transfer failed with TFTP error 4, idle.", "transfer start", "progress 512",
                 "error 0 File transfer failed with TFTP error 2, Access violation.", "transfer finish"}));
    EXPECT_EQ(client.packets.size(), 1u) << "nothing resent after the error";
    EXPECT_EQ(srv.State(), TTFTPsrv::tsIdle);
}

TEST_F(TFTPTest, AnAckOfAnyOtherBlockEndsTheTransferWithAnError) {
    Write("fw.rez", Pattern(2000));
    StartServer();
    client.Send(Rrq("fw.rez"), server);
    loop.RunFor(10);
    client.Send(Ack(1), server);
    loop.RunFor(10);
    // Block 2 is outstanding, so ACK 2 would advance and ACK 1 would resend. Block 7 is neither of
    // them.
    client.Send(Ack(7), server);
    Settle(120000);
    ASSERT_EQ(client.packets.size(), 3u);
    EXPECT_EQ(client.packets[2].bytes, ErrorPacket(0, "Illeagal BlockNumber"));
    // The client is told by an ERROR packet, but OnError is not called. The transfer still reports
    // its finish.
    EXPECT_EQ(What(), (Strings{"transfer start", "progress 512", "progress 1024", "transfer finish"}));
}

TEST_F(TFTPTest, StopDuringATransferClosesFileAndSocketWithoutFinish) {
    Write("fw.rez", Pattern(2000));
    StartServer();
    client.Send(Rrq("fw.rez"), server);
    loop.RunFor(10);
#ifndef _WIN32
    // The open file is held against writers that lock it.
    int writer = ::open(Path("fw.rez").c_str(), O_RDWR);
    // flock locks belong to the open file description, so this second open conflicts with the
    // server's even within one process. LOCK_NB makes the call fail at once instead of blocking
    // the test.
    EXPECT_NE(::flock(writer, LOCK_EX | LOCK_NB), 0);
#endif
    srv.Stop();
#ifndef _WIN32
    EXPECT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0) << "the file was closed";
    ::close(writer);
#endif
    EXPECT_FALSE(srv.Active());
    client.Send(Ack(1), server);
    Settle(120000);
    EXPECT_EQ(client.packets.size(), 1u);
    // A stopped transfer reports "stop" alone, so code that relies on the finish event has to
    // handle OnStop as well.
    EXPECT_EQ(What(), (Strings{"transfer start", "progress 512", "stop"}));

    // Stop when not active still reports, and the server can be started again.
    srv.Stop();
    // Start is called directly because StartServer would empty the log that the next check
    // compares in full.
    srv.Start();
    EXPECT_TRUE(srv.Active());
    EXPECT_EQ(What(), (Strings{"transfer start", "progress 512", "stop", "stop", "start active"}));
}

TEST_F(TFTPTest, AFileAnotherProgramHoldsIsAnAccessViolation) {
    Write("fw.rez", Pattern(700));
    StartServer();
    // Held the way a writer holds it: an exclusive lock on POSIX, no sharing on Windows.
#ifdef _WIN32
    HANDLE holder = ::CreateFileW(std::filesystem::path(Path("fw.rez")).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
#else
    int holder = ::open(Path("fw.rez").c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
#endif
    client.Send(Rrq("fw.rez"), server);
    Settle(1000);
    ASSERT_EQ(client.packets.size(), 1u);
    EXPECT_EQ(client.packets[0].bytes, ErrorPacket(2, "File access violation"));
    // The file is opened before the transfer start is reported, so a failed open leaves no event.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(srv.State(), TTFTPsrv::tsIdle);

    // Once it is let go, the same request is served.
#ifdef _WIN32
    ::CloseHandle(holder);
#else
    ::close(holder);
#endif
    client.autoAck = true;
    client.Send(Rrq("fw.rez"), server);
    Settle(1000);
    EXPECT_EQ(client.content, Pattern(700));
}

#ifndef _WIN32
// 700 bytes make blocks of 512 and 188, so ACK 1 brings out the last block. From then on a writer
// can lock the file although the transfer is not over.
TEST_F(TFTPTest, TheFileIsLetGoOnceItsLastBlockIsOut) {
    Write("fw.rez", Pattern(700));
    StartServer();
    int writer = ::open(Path("fw.rez").c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    client.Send(Rrq("fw.rez"), server);
    loop.RunFor(10);
    EXPECT_NE(::flock(writer, LOCK_EX | LOCK_NB), 0) << "held while blocks remain";
    client.Send(Ack(1), server);
    loop.RunFor(10);
    // The last block is out but not yet acknowledged: its resends come from the packet kept.
    EXPECT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0) << "let go after the last block";
    ::flock(writer, LOCK_UN);
    // Block 2 is outstanding, so this repeated ACK asks for it again after the file was let go.
    // The third packet must equal the second.
    client.Send(Ack(1), server);
    client.Send(Ack(2), server);
    Settle(1000);
    ::close(writer);
    ASSERT_EQ(client.packets.size(), 3u);
    EXPECT_EQ(client.packets[2].bytes, client.packets[1].bytes);
    EXPECT_EQ(What().back(), "transfer finish");
}
#endif

TEST_F(TFTPTest, APortInUseGivesABindErrorThenOnStartAndStaysInactive) {
    // Port 0 lets the system pick a free port. The socket stays open through the test, which keeps
    // that port taken when the server tries to bind it.
    UdpSocket holder(loop);
    ASSERT_TRUE(holder.Open("127.0.0.1", 0));
    srv.SetPort(holder.LocalAddress().port);
    srv.Start();
    // The number differs between Winsock and POSIX systems, so it comes from a helper instead of
    // being written out.
    const int code = SocketErrorAddressInUse();
    EXPECT_EQ(What(), (Strings{"error " + std::to_string(code) + " Bind Error : " + std::to_string(code),
                               "start inactive"}));
    EXPECT_FALSE(srv.Active());
}

TEST_F(TFTPTest, ASocketLayerThatCannotStartIsReportedWithoutOnStart) {
    int startResult = 10091;  // WSASYSNOTREADY
    int starts = 0;
    // The function passed in starts the socket layer and returns 0 for success. It captures by
    // reference, so changing startResult later decides how the next Start turns out.
    TTFTPsrv other(loop, [&] {
        ++starts;
        return startResult;
    });
    other.SetPort(0);
    other.SetBindAddress("127.0.0.1");
    Strings seen;
    other.OnError = [&](TTFTPsrv&, int code, const std::string& msg) {
        seen.push_back("error " + std::to_string(code) + " " + msg);
    };
    other.OnStart = [&](TTFTPsrv& s) { seen.push_back(s.Active() ? "start active" : "start inactive"); };
    other.Start();
    // Start gives up before OnStart here, unlike a failed bind, where OnStart still follows and
    // reports an inactive server.
    EXPECT_EQ(seen, (Strings{"error 0 Winsockの初期化に失敗しました。"}));
    EXPECT_FALSE(other.Active());
    EXPECT_EQ(other.LocalAddress().port, 0) << "no socket was opened";

    // The next Start tries again.
    startResult = 0;
    seen.clear();
    other.Start();
    EXPECT_EQ(seen, (Strings{"start active"}));
    EXPECT_TRUE(other.Active());
    // One call for each Start: the failure is not remembered and the layer is tried afresh.
    EXPECT_EQ(starts, 2);
}

TEST_F(TFTPTest, HandlersMayStopTheServer) {
    Write("fw.rez", Pattern(2000));
    StartServer();
    // This replaces the fixture's handler, so it has to write its own log entry.
    srv.OnProgress = [this](TTFTPsrv& s, std::uint32_t n) {
        Log("progress " + std::to_string(n));
        // Progress is reported before its block is sent. Stopping at 1024 therefore leaves only
        // block 1 delivered, and the server must notice the stop once the handler returns.
        if (n == 1024) s.Stop();
    };
    client.autoAck = true;
    client.Send(Rrq("fw.rez"), server);
    Settle(120000);
    EXPECT_EQ(client.dataSizes.size(), 1u) << "block 2 was never sent";
    EXPECT_EQ(What(), (Strings{"transfer start", "progress 512", "progress 1024", "stop"}));
}

TEST_F(TFTPTest, HandlersOfTheTransferStartAndOfARetryMayStopTheServerToo) {
    Write("fw.rez", Pattern(2000));
    StartServer();
    srv.OnTransferStart = [this](TTFTPsrv& s) {
        Log("transfer start");
        s.Stop();
    };
    client.Send(Rrq("fw.rez"), server);
    Settle(120000);
    EXPECT_TRUE(client.packets.empty()) << "no block read or sent for a transfer stopped at its start";
    EXPECT_EQ(What(), (Strings{"transfer start", "stop"}));

    // An unset handler is skipped, which is why the second expected list has no "transfer start".
    srv.OnTransferStart = nullptr;
    srv.OnRetry = [this](TTFTPsrv& s, int n) {
        Log("retry " + std::to_string(n));
        // The retry is reported before the resend, so stopping here keeps the block from going out
        // a second time.
        s.Stop();
    };
    StartServer();
    client.Send(Rrq("fw.rez"), server);
    Settle(120000);
    EXPECT_EQ(client.packets.size(), 1u) << "the block is not resent";
    EXPECT_EQ(What(), (Strings{"progress 512", "retry 1", "stop"}));
    EXPECT_EQ(srv.State(), TTFTPsrv::tsIdle);
}

TEST_F(TFTPTest, StartWhileActiveAbandonsTheTransferQuietly) {
    Write("fw.rez", Pattern(2000));
    StartServer();
    client.Send(Rrq("fw.rez"), server);
    loop.RunFor(10);
    // Start on an active server reports no stop, finish or start, yet it drops the running
    // transfer and keeps the server active.
    srv.Start();
#ifndef _WIN32
    int writer = ::open(Path("fw.rez").c_str(), O_RDWR);
    EXPECT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0) << "the abandoned transfer's file was closed";
    ::close(writer);
#endif
    Settle(120000);
    EXPECT_EQ(client.packets.size(), 1u) << "no resends of the abandoned block";
    EXPECT_EQ(What(), (Strings{"transfer start", "progress 512"}));
    EXPECT_TRUE(srv.Active());
}

TEST_F(TFTPTest, ADatagramLongerThan1024BytesIsAReceiveError) {
    StartServer();
    client.Send(std::string(1025, 'x'), server);
    // The 4 header bytes and 1020 bytes of text make exactly 1024. It is handled as an ordinary
    // ERROR with code 1, which also shows that the server still listens after the receive error.
    client.Send(std::string("\0\5\0\1", 4) + std::string(1020, 'y'), server);  // 1024 fits
    Settle(100);
    const int code = SocketErrorMessageSize();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].what, "error " + std::to_string(code) + " Receive Error : " + std::to_string(code));
    // The first 46 characters end right after the error code; the long text that follows is left
    // out of the comparison.
    EXPECT_EQ(events[1].what.substr(0, 46), "error 0 File transfer failed with TFTP error 1");
}

TEST_F(TFTPTest, WithAClientAddressStrangersCannotEndAnythingButMayStillAskForAFile) {
    if (!netquirks::LoopbackSourceKept("127.0.0.3"))
        GTEST_SKIP() << "datagrams from 127.0.0.3 arrive from another address here: no stranger can be told apart";
    Write("fw.rez", Pattern(1500));
    // Just the IP is given, without a port. The stranger uses another loopback address because a
    // different port on the same one would not set it apart.
    srv.SetClientAddress(client.Address().ip);
    StartServer();
    UdpSocket stranger(loop);
    ASSERT_TRUE(stranger.Open("127.0.0.3", 0));
    auto fromStranger = [&](const std::string& bytes) { stranger.SendTo(bytes.data(), bytes.size(), server); };

    // Idle: the stranger's error packet and oversized datagram are dropped ...
    fromStranger(ErrorPacket(0, "go away"));
    // 1500 bytes are over the 1024 limit, but from this address not even a receive error is
    // reported.
    fromStranger(std::string(1500, 'x'));
    loop.RunFor(10);
    EXPECT_TRUE(events.empty());
    // ... mid-transfer too, where the client's own transfer goes on undisturbed.
    client.autoAck = true;
    client.Send(Rrq("fw.rez"), server);
    loop.RunFor(1);
    fromStranger(std::string(1500, 'x'));
    Settle(1000);
    EXPECT_EQ(client.content, Pattern(1500));
    EXPECT_EQ(What(), (Strings{"transfer start", "progress 512", "progress 1024", "progress 1500",
                               "transfer finish"}));

    // The expected client's error while idle is still reported, as without a client address.
    events.clear();
    client.Send(ErrorPacket(4, "idle"), server);
    loop.RunFor(10);
    EXPECT_EQ(What(), (Strings{"error 0 File transfer failed with TFTP error 4, idle."}));

    // A read request from another address is served: a router may answer from another of its
    // addresses than the one the operator typed.
    events.clear();
    std::string got;
    // A minimal TFTP client: it drops the 4-byte header, keeps the payload and acknowledges the
    // block to the address it came from. Without these ACKs the server would not go past block 1.
    stranger.OnReadable = [&] {
        std::uint8_t buf[600];
        SocketAddress from;
        const int n = stranger.ReceiveFrom(buf, sizeof buf, from);
        // Covers a failed receive, which must not reach the cast to an unsigned size, as well as a
        // packet too short for a header.
        if (n < 4) return;
        got.append(reinterpret_cast<char*>(buf) + 4, static_cast<std::size_t>(n) - 4);
        // The block number is sent high byte first: bytes 0 and 2 give (0 << 8) | 2 = 2.
        const std::string ack = Ack(static_cast<std::uint16_t>((buf[2] << 8) | buf[3]));
        stranger.SendTo(ack.data(), ack.size(), from);
    };
    fromStranger(Rrq("fw.rez"));
    Settle(1000);
    EXPECT_EQ(got, Pattern(1500));
}

#ifdef __linux__
TEST_F(TFTPTest, AReadErrorEndsTheTransferAndBothSidesLearnIt) {
    // Reading this process's memory file at offset 0 fails with EIO.
    srv.SetRootPath("/proc/self/");
    StartServer();
    client.Send(Rrq("mem"), server);
    Settle(120000);
    ASSERT_EQ(client.packets.size(), 1u);
    EXPECT_EQ(client.packets[0].bytes, ErrorPacket(0, "File read error"));
    // Opening the file succeeds, so the transfer starts, and the first read fails before any
    // progress. OnError gets code 0, with the system's error number in the text alone.
    EXPECT_EQ(What(),
              (Strings{"transfer start", "error 0 Read Error : " + std::to_string(EIO), "transfer finish"}));
    EXPECT_EQ(srv.State(), TTFTPsrv::tsIdle);
}
#endif

TEST_F(TFTPTest, BlockNumbersRollOverToZeroPast65535Blocks) {
    // 65,535 full blocks and an empty one numbered 0; and a file that goes on to blocks 1 and 2
    // after the roll-over, whose ACK of 65,535 while block 0 is out makes block 0 go out again.
    struct Case {
        std::uint64_t size;
        std::vector<std::uint16_t> lastNumbers;
        std::vector<std::size_t> lastSizes;
    };
    const Case cases[] = {
        {65535ull * 512, {65534, 65535, 0}, {512, 512, 0}},
        {65536ull * 512 + 1000, {65535, 0, 1, 2}, {512, 512, 512, 488}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string data = Pattern(c.size);
        Write("big.rez", data);
        StartServer();
        client.autoAck = true;
        client.content.clear();
        client.dataSizes.clear();
        client.blockNumbers.clear();
        client.repeatPreviousAckAt = 65535;
        events.clear();
        client.Send(Rrq("big.rez"), server);
        Settle();
        const std::size_t blocks = c.size / 512 + 1;
        ASSERT_EQ(client.dataSizes.size(), blocks);
        EXPECT_TRUE(client.content == data) << "the file did not arrive intact";
        const std::size_t tail = c.lastNumbers.size();
        EXPECT_EQ(std::vector<std::uint16_t>(client.blockNumbers.end() - tail, client.blockNumbers.end()),
                  c.lastNumbers);
        EXPECT_EQ(std::vector<std::size_t>(client.dataSizes.end() - tail, client.dataSizes.end()), c.lastSizes);
        EXPECT_TRUE(client.packets.empty()) << "no ERROR packet";
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[events.size() - 2].what, "progress " + std::to_string(c.size));
        EXPECT_EQ(events.back().what, "transfer finish");
        for (auto& e : events) EXPECT_NE(e.what.rfind("retry", 0), 0u) << "a repeated ACK is no retry";
        EXPECT_EQ(srv.State(), TTFTPsrv::tsIdle);
        srv.Stop();
    }
}
