// The console channel: where each received chunk goes, the two hand-backs, line ends, sends,
// and the socket error and lost-connection paths, with a stand-in for the install sequence.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <memory>

#include "../NetQuirks.h"
#include "StandIns.h"
#include "console/ConsoleChannel.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/net/Socket.h"
#include "platform/ui/ScriptedOperator.h"

namespace {

using namespace RoutedState;

const std::string kRule(38, '-');
const std::string kCancelled =
    "対象機器との接続がキャンセルされました。\r\nケーブルが抜けていないかなどをお確かめの上、\r\n再度実行して下さい。";
const std::string kNoConnection = "対象機器に接続できませんでした。\r\n再度実行して下さい。";

struct Channel {
    VirtualLoop loop;
    ScriptedOperator op{&loop};
    StandInHost host;
    StandInChoice choice;
    StandInLogin login;
    ConsoleChannel channel{loop, op};

    Channel() {
        channel.SetHost(&host);
        channel.SetConnectionChoice(&choice);
        channel.SetLoginCapture(&login);
    }
    // A serial chunk as the port hands it over: the bytes and a zero after them.
    void Serial(const std::string& bytes) {
        // The size leaves out the zero that c_str puts behind the text, so the handler is given
        // the same layout as from the port, with the zero just past the counted bytes.
        std::string copy = bytes;
        channel.MyCommReceive(channel.MyComm, copy.c_str(), static_cast<std::uint32_t>(copy.size()));
    }
};

// ---- routing

struct RouteCase {
    const char* name;
    bool loginActive;
    bool flashQueryPending;
    bool transferring;
    bool verifying;
    // States are plain ints because several rows use numbers that have no constant in this test,
    // such as 2 or 100.
    int state;
    // Expected buffers after "R0" / "S0" / "T0" and a snapshot "old", with the chunk "ab\r\n".
    const char* login;
    const char* shLoad;
    const char* result;
    const char* status;
    // The snapshot is a copy of a whole buffer after the chunk was added, not of the chunk alone:
    // "S0ab\r\n", not "ab\r\n".
    const char* snapshot;
};

// The rows stand in order of precedence, and several conditions are set at once to prove it. In
// "flash query" a transfer is running and the state is stTransfer as well, yet only ShLoad grows;
// drop the pending query, as in "transfer", and the text goes to ResultText and the status text
// instead.
const RouteCase kRoutes[] = {
    {"login keeps everything", true, true, true, true, stTransfer, "ab\r\n", "S0", "R0", "T0", "old"},
    {"flash query", false, true, true, false, stTransfer, "", "S0ab\r\n", "R0", "T0", "S0ab\r\n"},
    {"transfer", false, false, true, true, stTransfer, "", "S0", "R0ab\r\n", "T0ab\r\n", "R0ab\r\n"},
    {"stTransfer", false, false, false, false, stTransfer, "", "S0ab\r\n", "R0ab\r\n", "T0", "S0ab\r\n"},
    {"verifying", false, false, false, true, 2, "", "S0ab\r\n", "R0ab\r\n", "T0", "S0ab\r\n"},
    {"stSecurityCheck", false, false, false, false, stSecurityCheck, "", "S0", "R0ab\r\n", "T0", "R0ab\r\n"},
    {"stSystemCheck", false, false, false, false, stSystemCheck, "", "S0", "R0ab\r\n", "T0", "R0ab\r\n"},
    {"stListFiles", false, false, false, false, stListFiles, "", "S0", "R0ab\r\n", "T0", "R0ab\r\n"},
    {"stVerifyInstall", false, false, false, false, stVerifyInstall, "", "S0ab\r\n", "R0", "T0", "old"},
    {"stFileCheck", false, false, false, false, stFileCheck, "", "S0ab\r\n", "R0", "T0", "old"},
    {"stDeleteFiles", false, false, false, false, 2, "", "S0", "R0ab\r\n", "T0ab\r\n", "old"},
    {"stSetPreference", false, false, false, false, 5, "", "S0", "R0ab\r\n", "T0ab\r\n", "old"},
    {"stClearInstall", false, false, false, false, 7, "", "S0", "R0ab\r\n", "T0ab\r\n", "old"},
    {"stFlashCheck", false, false, false, false, 8, "", "S0", "R0ab\r\n", "T0ab\r\n", "old"},
    {"stComplete", false, false, false, false, 100, "", "S0", "R0ab\r\n", "T0ab\r\n", "old"},
};

TEST(ConsoleChannelRouting, EachChunkGoesToTheTranscriptAndTheFirstRowThatHolds) {
    for (const RouteCase& c : kRoutes) {
        SCOPED_TRACE(c.name);
        Channel t;
        t.login.active = c.loginActive;
        t.host.flashQueryPending = c.flashQueryPending;
        t.host.transferring = c.transferring;
        t.host.verifying = c.verifying;
        t.host.state = c.state;
        t.host.resultText = "R0";
        t.host.shLoad = "S0";
        t.host.statusText = "T0";
        t.host.replySnapshot = "old";
        // The buffers start filled so that a row that replaces text instead of appending it shows
        // up.
        t.host.transcript = "X";

        t.Serial("ab\n\r");  // LF CR: one CR LF
        EXPECT_EQ(t.host.transcript, "Xab\r\n");
        EXPECT_EQ(t.login.state, c.login);
        EXPECT_EQ(t.host.shLoad, c.shLoad);
        EXPECT_EQ(t.host.resultText, c.result);
        EXPECT_EQ(t.host.statusText, c.status);
        EXPECT_EQ(t.host.replySnapshot, c.snapshot);
        // The caret moves to the end of the status text when the chunk was added there, so
        // "T0ab\r\n" puts it at 6; in the other rows it is left at 0.
        EXPECT_EQ(t.host.statusCaret, t.host.statusText == "T0" ? 0u : t.host.statusText.size());
        // No row of these hands control back: no ">" and no rule line arrived.
        EXPECT_EQ(t.host.flashJudged, 0);
        EXPECT_EQ(t.host.timer2Starts, 0);
    }
}

TEST(ConsoleChannelRouting, AChunkEmptyAfterNormalisingStillRunsItsRow) {
    Channel t;
    t.host.state = stSystemCheck;
    t.host.resultText = "Manager > ";
    t.host.replySnapshot = "old";
    // A single zero byte normalises to no text at all. ResultText stays as it was, but the
    // snapshot is still taken anew, so "old" gives way to the buffer.
    t.Serial(std::string(1, '\0'));
    EXPECT_EQ(t.host.replySnapshot, "Manager > ");
    EXPECT_EQ(t.host.resultText, "Manager > ");

    // The end checks run on what the buffer already holds.
    t.host.state = stVerifyInstall;
    t.host.shLoad = "Preferred install ... > ";
    t.host.awaitPrompt = true;
    // The prompt sign is already in ShLoad from before, so even an empty chunk is enough to end
    // the wait and start timer 2.
    t.Serial(std::string(1, '\0'));
    EXPECT_EQ(t.host.timer2Starts, 1);

    // The state is still stVerifyInstall, but a pending flash query comes first, and the buffer
    // already holds both the rule line and a prompt.
    t.host.flashQueryPending = true;
    t.host.shLoad = "FFS info:\r\n" + kRule + "\r\nManager > ";
    t.Serial(std::string(1, '\0'));
    EXPECT_EQ(t.host.flashJudged, 1);
}

TEST(ConsoleChannelRouting, WhileTheLoginRunsTheSequenceSeesNothingWhateverItsState) {
    for (int state : {stSecurityCheck, stSystemCheck, stTransfer, stVerifyInstall, stFileCheck, stListFiles, 2, 100}) {
        Channel t;
        t.login.active = true;
        t.host.state = state;
        t.host.awaitPrompt = true;
        // State 2 stands for the flash query case, so the login is also tried against a pending
        // query and not just against the states with a row of their own.
        t.host.flashQueryPending = state == 2;
        // The text holds a rule line and a prompt, which would end a flash query or an awaited
        // prompt if it reached the sequence.
        t.Serial("login: \r\n" + kRule + "\r\nManager > ");
        EXPECT_EQ(t.login.state, "login: \r\n" + kRule + "\r\nManager > ");
        EXPECT_EQ(t.host.resultText + t.host.shLoad + t.host.statusText + t.host.replySnapshot, "");
        EXPECT_EQ(t.host.flashJudged + t.host.timer2Starts, 0);
        EXPECT_EQ(t.host.transcript, t.login.state);
    }
}

// Behind the box of an ending (a late flash status behind message P, say) the router's words
// belong to the debug log alone: no buffer of the sequence and no line of its window changes.
TEST(ConsoleChannelRouting, OnceTheRunHasEndedTheTranscriptAloneTakesTheText) {
    // The reply meets each end check at once: a rule line and a prompt for the flash query, a
    // prompt sign for AwaitPrompt. If it were routed in spite of sequenceEnded, a buffer or a
    // counter would change.
    const std::string flashReply = "FFS info:\r\n" + kRule + "\r\nGlobal operation ..... none\r\nManager > x";
    for (int state : {stSecurityCheck, stSystemCheck, stTransfer, stVerifyInstall, stFileCheck, stListFiles, 2, 8, 100}) {
        for (bool flashQuery : {false, true}) {
            SCOPED_TRACE(testing::Message() << "state " << state << (flashQuery ? ", flash query pending" : ""));
            Channel t;
            t.host.sequenceEnded = true;
            t.host.state = state;
            t.host.awaitPrompt = true;
            t.host.flashQueryPending = flashQuery;
            t.host.transferring = state == stTransfer;
            t.host.statusText = "T0";
            t.Serial(flashReply);
            EXPECT_EQ(t.host.transcript, flashReply);
            EXPECT_EQ(t.host.statusText, "T0");
            EXPECT_EQ(t.host.resultText + t.host.shLoad + t.host.replySnapshot, "");
            EXPECT_EQ(t.host.flashJudged + t.host.timer2Starts, 0);
        }
    }
}

// ---- line ends

TEST(ConsoleChannelLineEnds, EachChunkIsNormalisedOnItsOwn) {
    // Each chunk gives its line ends at once, so "abc\r" is shown as "abc\r\n" without waiting for
    // more. The channel must therefore remember how the last chunk ended: after "one\r" a chunk
    // "\ntwo" adds only "two", because its LF belongs to the line end already written. A chunk
    // without text must not wipe out that memory.
    struct Case {
        std::vector<std::string> chunks;
        std::string result;
    } cases[] = {
        {{"abc\n"}, "abc\r\n"},  // a lone LF ends its line
        {{"abc\r"}, "abc\r\n"},
        {{"a\n\rb"}, "a\r\nb"},
        {{"one\r\ntwo\r\n"}, "one\r\ntwo\r\n"},
        {{"one\r", "\ntwo"}, "one\r\ntwo"},  // CR LF cut between two chunks
        {{"one\n", "\rtwo"}, "one\r\ntwo"},
        {{"x\n", "y\n"}, "x\r\ny\r\n"},
        // CR CR LF is one line end, also cut between its CRs or before its LF
        {{"one\r\r\ntwo\r\r\n"}, "one\r\ntwo\r\n"},
        {{"one\r", "\r\ntwo"}, "one\r\ntwo"},
        {{"one\r\r", "\ntwo"}, "one\r\ntwo"},
        {{"one\r\rtwo"}, "one\r\n\r\ntwo"},  // lone CRs without an LF stay line ends each
        {{"one\r", "\rtwo"}, "one\r\n\r\ntwo"},
        // A chunk with no text (fill characters alone, or nothing) between the CRs changes nothing.
        {{"one\r", std::string(2, '\0'), "\r\ntwo"}, "one\r\ntwo"},
        {{"one\r", "", "\r\ntwo"}, "one\r\ntwo"},
    };
    for (const Case& c : cases) {
        Channel t;
        // In this state the text is added to ResultText, so the same result can be checked in a
        // sequence buffer and in the transcript.
        t.host.state = stSystemCheck;
        for (const auto& chunk : c.chunks) t.Serial(chunk);
        EXPECT_EQ(t.host.resultText, c.result);
        EXPECT_EQ(t.host.transcript, c.result);
    }
}

TEST(ConsoleChannelLineEnds, ZeroBytesOfASerialChunkAreLeftOutAndTheTextAfterThemKept) {
    // A console that pads each line end with fill characters: the next line's start comes in
    // the same chunk as the padding.
    Channel t;
    t.host.state = stListFiles;
    // The length is given because the literal holds zeros and would otherwise end at the first
    // one: 4 + 16 + 4 + 10 = 34 bytes. The two zeros before each text are the padding.
    const std::string bytes("\r\n\0\0Filename  Device\r\n\0\0Manager > ", 34);
    t.channel.MyCommReceive(t.channel.MyComm, bytes.c_str(), static_cast<std::uint32_t>(bytes.size()));
    EXPECT_EQ(t.host.resultText, "\r\nFilename  Device\r\nManager > ");
    EXPECT_EQ(t.host.transcript, t.host.resultText);
}

// ---- the flash information end check

TEST(ConsoleChannelFlash, TheReplyIsCompleteOnceItHoldsTheRuleLineAndAPrompt) {
    Channel t;
    t.host.flashQueryPending = true;
    t.host.state = 8;
    // The rule line alone does not complete the reply. The snapshot still follows ShLoad on each
    // chunk, so it can be read before the judgement.
    t.Serial("FFS info:\r\nglobal operation ..... none\r\n" + kRule + "\r\n");
    EXPECT_EQ(t.host.flashJudged, 0) << "no prompt yet";
    EXPECT_TRUE(t.host.flashQueryPending);
    EXPECT_EQ(t.host.replySnapshot, t.host.shLoad);

    // Starts as true so that the check below also fails if the judge is never called.
    bool pendingWhileJudged = true;
    t.host.judge = [&](std::string&) { pendingWhileJudged = t.host.flashQueryPending; };
    t.Serial("\r\nManager > ");
    EXPECT_EQ(t.host.flashJudged, 1);
    EXPECT_FALSE(pendingWhileJudged) << "cleared before the judgement";
    EXPECT_FALSE(t.host.flashQueryPending);
    EXPECT_EQ(t.host.statusText, "") << "only the prompt's blank and a letter follow the last >... here none";

    // The order does not matter: a prompt first, the rule line later.
    Channel u;
    u.host.flashQueryPending = true;
    // The sign in the echoed command line counts as the prompt, so the rule line that comes later
    // completes the reply by itself.
    u.Serial("Manager > sh flash\r\n");
    EXPECT_EQ(u.host.flashJudged, 0);
    u.Serial(kRule);
    EXPECT_EQ(u.host.flashJudged, 1);
}

// The compaction phrase decides whether a line is logged, but the first "completed." in the whole
// reply decides where it ends. So " (12 s)" is cut off in the first case, and in the second the
// logged line is "Info: load completed.", although the compaction line comes after it. The line
// starts with a line end of its own even when the reply does not.
TEST(ConsoleChannelFlash, TheCompactionLineUpToCompletedGoesToTheStatusLog) {
    struct Case {
        const char* name;
        std::string reply;
        std::string status;
    } cases[] = {
        {"its own line", "\r\nFlash compaction successfully completed. (12 s)\r\n" + kRule + "\r\nManager > ",
         "\r\nFlash compaction successfully completed.\r\n"},
        {"an earlier line holds completed.", "Info: load completed.\r\nFlash compaction successfully completed.\r\n" +
                                                 kRule + "\r\nManager > ",
         "\r\nInfo: load completed.\r\n"},
        {"the phrase at the very start", "Flash compaction successfully completed.\r\n" + kRule + ">",
         "\r\nFlash compaction successfully completed.\r\n"},
        {"no compaction phrase", "completed.\r\n" + kRule + "\r\nManager > ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Channel t;
        t.host.flashQueryPending = true;
        // With ShLoad emptied there is no text behind a last prompt, so the compaction line is all
        // that can reach the status text.
        t.host.judge = [](std::string& shLoad) { shLoad.clear(); };
        t.Serial(c.reply);
        EXPECT_EQ(t.host.flashJudged, 1);
        EXPECT_EQ(t.host.statusText, c.status);
    }
}

// What counts is the length after the last ">", blank included. "> a" leaves " a", two characters,
// and shows nothing; "> ab" leaves " ab", three, and is shown with its blank. Text without a ">"
// shows nothing, however long it is.
TEST(ConsoleChannelFlash, MoreThanTwoCharactersAfterTheLastPromptAreShownAfterTheJudgement) {
    struct Case {
        std::string left;  // ShLoad after the judgement
        std::string status;
    } cases[] = {
        {"", ""},
        {"Manager > a", ""},
        {"Manager > ab", " ab"},
        {"x > y > abc\r\n", " abc\r\n"},
        {"no prompt at all, but long", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        Channel t;
        t.host.flashQueryPending = true;
        // The judge may change ShLoad, and the check for remaining text runs on what it leaves
        // there, not on the reply that was received.
        t.host.judge = [&](std::string& shLoad) { shLoad = c.left; };
        t.Serial(kRule + "\r\nManager > ");
        EXPECT_EQ(t.host.statusText, c.status);
    }
}

// ---- the prompt check

TEST(ConsoleChannelPrompt, AnyPromptSignInTheReplyStartsTheStepEngineOnce) {
    // Both states collect their reply in ShLoad, and the prompt check works alike in them.
    for (int state : {stVerifyInstall, stFileCheck}) {
        Channel t;
        t.host.state = state;
        t.host.awaitPrompt = true;
        t.Serial("Current install\r\n");
        EXPECT_EQ(t.host.timer2Starts, 0);
        t.Serial("  Release -> r.rez\r\n");  // a sign inside the reply counts as well
        EXPECT_EQ(t.host.timer2Starts, 1);
        // Cleared as the step engine starts; otherwise the real prompt in the next chunk would
        // start it a second time for the same reply.
        EXPECT_FALSE(t.host.awaitPrompt);
        t.Serial("Manager > ");
        EXPECT_EQ(t.host.timer2Starts, 1) << "only while AwaitPrompt is set";
    }
}

// ---- sends

TEST(ConsoleChannelSend, TheSerialPathIsReadAtEachSendAndAClosedPortTakesNothing) {
    Channel t;
    // Path 1 is the serial line and 0 telnet. The test changes it between sends on one channel to
    // show that the choice is not kept from an earlier send.
    t.choice.path = 1;
    EXPECT_NO_THROW(t.channel.SendToDevice("sh sys\r\n"));
    // The serial component's own refusal reaches the caller.
    EXPECT_THROW(t.channel.SendToDevice(std::string(4097, 'x')), EMyCommError);
    t.choice.path = 0;
    EXPECT_NO_THROW(t.channel.SendToDevice(std::string(4097, 'x'))) << "not connected: dropped";
}

TEST(ConsoleChannelStart, TheSerialPortHasTheStatusWindowsSettings) {
    Channel t;
    EXPECT_EQ(t.channel.MyComm.MyCommName(), "COM1");
    EXPECT_TRUE(t.channel.MyComm.FlowControls().Empty());
    EXPECT_EQ(t.channel.MyComm.QueueIn(), 6144u);
    EXPECT_EQ(t.channel.MyComm.QueueOut(), 4096u);
    EXPECT_EQ(t.channel.MyComm.QueXoffLim(), 4096);
    EXPECT_TRUE(static_cast<bool>(t.channel.MyComm.OnMyCommReceive));
    // The telnet port is a setting that can be changed; Connected puts the peer's port in its
    // place before it opens the connection.
    EXPECT_EQ(t.channel.TelnetClient.Port(), 23);
    EXPECT_FALSE(t.channel.TelnetConnected());
    EXPECT_FALSE(t.channel.SerialOpen());
}

// ---- socket errors

struct ErrorCase {
    // An int rather than TErrorEvent, so that the table can hold 7, a kind that has no name.
    int kind;
    int code;
    // False where the error is only consumed: no box, no report, and the login keeps running.
    bool fullPath;
    std::string box;
    std::string eventLine;
};

// The code picks the box: 10052, 10053 and 10054 say that the connection was cancelled, while
// 10060, 10061 and 10065 say that none could be made. The kind only names the event line, with one
// exception: 10060 on eeConnect is passed over in silence, whereas 10060 on eeReceive takes the
// full path.
TEST(ConsoleChannelErrors, EachSocketErrorHasItsBoxAndReport) {
    const ErrorCase cases[] = {
        {eeConnect, 10060, false, "", ""},
        {eeReceive, 10060, true, kNoConnection, "## ErrorEvent = eeReceive\r\n"},
        {eeGeneral, 10052, true, kCancelled, "## ErrorEvent = eeGeneral\r\n"},
        {eeSend, 10053, true, kCancelled, "## ErrorEvent = eeSend\r\n"},
        {eeReceive, 10054, true, kCancelled, "## ErrorEvent = eeReceive\r\n"},
        {eeConnect, 10061, true, kNoConnection, "## ErrorEvent = eeConnect\r\n"},
        {eeDisconnect, 10054, true, kCancelled, "## ErrorEvent = eeDisconnect\r\n"},
        {eeAccept, 10065, true, kNoConnection, "## ErrorEvent = eeAccept\r\n"},
        {7, 10054, true, kCancelled, ""},  // a kind without a name: no event line
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.code));
        Channel t;
        t.login.active = true;
        t.host.transcript = "before";
        // The handler takes the code by reference and sets it to 0 to mark the error as dealt
        // with, so the table's own value is kept for the report below.
        int code = c.code;
        t.channel.TelnetClientError(t.channel.TelnetClient, static_cast<TErrorEvent>(c.kind), code);
        EXPECT_EQ(code, 0) << "consumed";
        if (!c.fullPath) {
            EXPECT_TRUE(t.op.Boxes().empty());
            EXPECT_EQ(t.host.transcript, "before");
            // One sum for three counters that must all be 0; none of them counts down, so a zero
            // sum means that nothing was stopped or ended.
            EXPECT_EQ(t.host.timersStopped + t.host.endedOnError + t.login.stopped, 0);
            EXPECT_TRUE(t.login.active);
            continue;
        }
        ASSERT_EQ(t.op.Boxes().size(), 1u);
        const RecordedBox& box = t.op.Boxes()[0];
        EXPECT_EQ(box.caption, "通信エラー");
        EXPECT_EQ(box.text, c.box);
        EXPECT_EQ(box.icon, MsgIcon::Error);
        EXPECT_EQ(box.buttons, MsgButtons::OK);
        EXPECT_EQ(t.host.transcript, "before\r\n##===== WinSock Error =====\r\n## ErrorCode  = " +
                                         std::to_string(c.code) + "\r\n" + c.eventLine +
                                         "##=========================\r\n");
        EXPECT_EQ(t.host.timersStopped, 1);
        EXPECT_EQ(t.host.endedOnError, 1);
        EXPECT_EQ(t.host.transcriptAtEnd, t.host.transcript) << "reported before the run ends";
        EXPECT_EQ(t.login.stopped, 1) << "the login exchange stops with the run";
    }
}

// A box waits for its answer, and timers left running could drive the sequence on behind it. The
// counters are therefore read from inside the box: the timers are stopped by then, but the end of
// the run has not been reported.
TEST(ConsoleChannelErrors, TimersStopBeforeTheBoxAndTheRunEndsOnlyOnceItIsAnswered) {
    Channel t;
    std::vector<std::string> seen;
    t.op.OnBox = [&](const RecordedBox&) {
        seen.push_back("box: stopped " + std::to_string(t.host.timersStopped) + ", ended " +
                       std::to_string(t.host.endedOnError));
    };
    int code = 10054;
    t.channel.TelnetClientError(t.channel.TelnetClient, eeReceive, code);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "box: stopped 1, ended 0");
    EXPECT_EQ(t.host.endedOnError, 1);
}

// ---- the telnet connection against a peer in the test

#ifdef _WIN32
using PeerSocket = SOCKET;
constexpr PeerSocket kNoPeerSocket = INVALID_SOCKET;
inline void ClosePeerSocket(PeerSocket s) { ::closesocket(s); }
inline bool PeerReadable(PeerSocket s) {
    WSAPOLLFD p{s, POLLRDNORM, 0};
    // A timeout of 0 makes this a question and not a wait, so the test's thread goes on driving
    // the loop.
    return ::WSAPoll(&p, 1, 0) > 0;
}
using PeerLength = int;
#else
using PeerSocket = int;
constexpr PeerSocket kNoPeerSocket = -1;
inline void ClosePeerSocket(PeerSocket s) { ::close(s); }
inline bool PeerReadable(PeerSocket s) {
    pollfd p{s, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}
using PeerLength = socklen_t;
#endif

// A listening socket on 127.0.0.1 whose accepted connections the test closes as it likes:
// gracefully, or with a reset.
class Peer {
public:
    // The address is zeroed, so the port is 0 and the system picks a free one. It has to be read
    // back with getsockname after bind. Listening starts here too, so a client can connect before
    // Accept is called.
    Peer() {
#ifdef _WIN32
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
#endif
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        PeerLength len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Peer() {
        // A test that has closed the connection itself leaves kNoPeerSocket here, so the handle is
        // not closed twice.
        if (conn_ != kNoPeerSocket) ClosePeerSocket(conn_);
        ClosePeerSocket(fd_);
#ifdef _WIN32
        ::WSACleanup();
#endif
    }
    std::uint16_t Port() const { return port_; }
    // Blocks until a connection is waiting, so the loop must have brought the client's connection
    // up first, as Connected does.
    void Accept() { conn_ = ::accept(fd_, nullptr, nullptr); }
    void Send(const std::string& s) {
        [[maybe_unused]] auto n = ::send(conn_, s.data(), static_cast<int>(s.size()), 0);
    }
    // Gives what has arrived so far, possibly just a part of it, and an empty string when there is
    // nothing yet or the other side has closed. Callers that need a certain length must add up the
    // pieces.
    std::string Receive() {
        if (!PeerReadable(conn_)) return {};
        char buf[256];
        auto n = ::recv(conn_, buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }
    void Close(bool reset) {
        if (reset) {
            // Lingering switched on with a time of 0 makes the close send a reset at once instead
            // of the usual orderly end, and unsent data is thrown away.
            linger l{1, 0};
            ::setsockopt(conn_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
        }
        ClosePeerSocket(conn_);
        conn_ = kNoPeerSocket;
    }

private:
    PeerSocket fd_ = kNoPeerSocket;
    PeerSocket conn_ = kNoPeerSocket;
    std::uint16_t port_ = 0;
};

// The peer listens before the channel connects. OpenTelnet only begins the connection and the loop
// completes it, so Accept comes last and finds it waiting. A failed connection is not reported
// here; tests that rely on it check TelnetConnected or fail on what follows.
struct Connected : Channel {
    Peer peer;
    Connected() {
        channel.TelnetClient.SetPort(peer.Port());
        channel.OpenTelnet("127.0.0.1");
        loop.RunUntilFor([&] { return channel.TelnetConnected(); }, 1000);
        peer.Accept();
    }
};

TEST(ConsoleChannelTelnet, TextGoesOutUnchangedAndOptionsAreRefusedAndKeptOutOfTheText) {
    Connected t;
    ASSERT_TRUE(t.channel.TelnetConnected());
    t.channel.SendToDevice("manager\r\n\r\nsh sys");
    // The text leaves the program when the loop runs, so the peer is read only after this.
    t.loop.RunPending();
    EXPECT_EQ(t.peer.Receive(), "manager\r\n\r\nsh sys");

    // Will echo, will suppress go-ahead; the prompt followed by a go-ahead.
    t.login.active = true;
    t.peer.Send("\xff\xfb\x01\xff\xfb\x03login: \xff\xf9");
    // 15 bytes are expected: two options of 3, "login: " with 7 and the go-ahead with 2. The
    // transcript keeps them all, so its length tells when the last has arrived.
    t.loop.RunUntilFor([&] { return t.host.transcript.size() >= 15; }, 1000);
    EXPECT_EQ(t.login.state, "login: ");
    EXPECT_EQ(t.host.transcript, "\xff\xfb\x01\xff\xfb\x03login: \xff\xf9");
    std::string answer;
    // The two refusals may arrive in separate pieces, so they are added up until all 6 bytes are
    // there. Each offer to do something (FB) is answered with a request not to (FE) for the same
    // option, 1 and then 3.
    t.loop.RunUntilFor([&] { return (answer += t.peer.Receive()).size() >= 6; }, 1000);
    EXPECT_EQ(answer, "\xff\xfe\x01\xff\xfe\x03");
}

TEST(ConsoleChannelTelnet, ABareCarriageReturnSentAsCrNulEndsALine) {
    Connected t;
    t.host.state = stListFiles;
    // The length is needed because of the zeros: 4 + 16 + 2 + 14 + 4 + 10 = 50 bytes. In telnet a
    // bare CR is sent as CR NUL, and each such pair has to become one line end without a zero left
    // in the text.
    const std::string reply("\r\0\r\0Filename  Device\r\0cfg.rsc  flash\r\0\r\0Manager > ", 50);
    t.peer.Send(reply);
    t.loop.RunUntilFor([&] { return t.host.resultText.find("> ") != std::string::npos; }, 1000);
    EXPECT_EQ(t.host.resultText, "\r\n\r\nFilename  Device\r\ncfg.rsc  flash\r\n\r\nManager > ");
    EXPECT_EQ(t.host.transcript, t.host.resultText);
}

TEST(ConsoleChannelTelnet, ARefusedConnectionTakesTheErrorPath) {
    Channel t;
    std::uint16_t port;
    {
        // The port was free a moment ago and had a listener, so it is a valid one; with the peer
        // destroyed, connecting to it is refused.
        Peer closed;  // a port nobody listens on once it is gone
        port = closed.Port();
    }
    t.channel.TelnetClient.SetPort(port);
    t.login.active = true;
    t.channel.OpenTelnet("127.0.0.1");
    EXPECT_TRUE(t.op.Boxes().empty()) << "reported from the loop, not from inside the opening";
    t.loop.RunUntilFor([&] { return !t.op.Boxes().empty(); }, 1000);
    ASSERT_EQ(t.op.Boxes().size(), 1u);
    EXPECT_EQ(t.op.Boxes()[0].text, kNoConnection);
    // The report uses the Winsock number 10061 for a refused connection on both platforms, so the
    // log reads the same on each.
    EXPECT_NE(t.host.transcript.find("## ErrorCode  = 10061\r\n## ErrorEvent = eeConnect\r\n"), std::string::npos);
    EXPECT_EQ(t.host.endedOnError, 1);
    EXPECT_FALSE(t.channel.TelnetConnected());
}

TEST(ConsoleChannelTelnet, AResetByTheRouterIsACancelledConnection) {
    if (!netquirks::ResetIsReported()) GTEST_SKIP() << "this system reads a reset connection as closed";
    Connected t;
    // The login is not active and no disconnect is expected, so the reset falls on a running
    // install and takes the full path.
    t.host.state = 2;
    t.peer.Close(true);
    t.loop.RunUntilFor([&] { return !t.op.Boxes().empty(); }, 1000);
    ASSERT_EQ(t.op.Boxes().size(), 1u);
    EXPECT_EQ(t.op.Boxes()[0].text, kCancelled);
    // The reset is noticed while reading, so it is reported as eeReceive and not as eeDisconnect.
    EXPECT_NE(t.host.transcript.find("## ErrorCode  = 10054\r\n## ErrorEvent = eeReceive\r\n"), std::string::npos)
        << t.host.transcript;
    EXPECT_FALSE(t.channel.TelnetConnected());
    EXPECT_EQ(t.host.endedOnError, 1);
}

// The router ending the connection while the install needs it ends the run as a failure; where
// a close is expected (after the restart command, after the run, or closed by the program) it
// only clears TelnetConnected.
TEST(ConsoleChannelTelnet, TheRouterClosingUnderTheRunEndsTheRun) {
    Connected t;
    t.host.state = 2;
    t.peer.Send("Manager > ");
    // Closed right after the send, so the text and the end of the connection may be found in the
    // same pass of the loop; the text must still be delivered first.
    t.peer.Close(false);
    t.loop.RunUntilFor([&] { return !t.op.Boxes().empty(); }, 1000);
    EXPECT_FALSE(t.channel.TelnetConnected());
    ASSERT_EQ(t.op.Boxes().size(), 1u);
    EXPECT_EQ(t.op.Boxes()[0].caption, "通信エラー");
    EXPECT_EQ(t.op.Boxes()[0].text, kCancelled);
    EXPECT_EQ(t.host.timersStopped, 1);
    EXPECT_EQ(t.host.endedOnError, 1);
    // The login is told to stop even though it was not active in this run.
    EXPECT_EQ(t.login.stopped, 1);
    // What came with the close is kept, then the report.
    EXPECT_EQ(t.host.transcript,
              "Manager > \r\n##===== Connection Lost =====\r\n## The device closed the telnet connection.\r\n"
              "## ErrorEvent = eeDisconnect\r\n##=========================\r\n");
}

// During the login no install runs yet: the login is told and judges what it got; the channel
// ends nothing and shows nothing, and the report goes to the transcript only.
TEST(ConsoleChannelTelnet, TheRouterClosingDuringTheLoginIsLeftToTheLogin) {
    Connected t;
    t.login.active = true;
    t.peer.Send("This device is locked\r\nlogin: ");
    t.peer.Close(false);
    t.loop.RunUntilFor([&] { return !t.channel.TelnetConnected(); }, 1000);
    // The connection is already down here; one more second of loop time gives a late box or a late
    // end of the run the chance to show up.
    t.loop.RunFor(1000);
    EXPECT_TRUE(t.op.Boxes().empty());
    EXPECT_EQ(t.host.timersStopped + t.host.endedOnError, 0);
    EXPECT_EQ(t.login.stopped, 0);
    EXPECT_EQ(t.login.connectionLost, 1);
    // The login gets the router's last words before it is told of the loss, so it can tell a
    // locked device from a line that just went dead.
    EXPECT_EQ(t.login.state, "This device is locked\r\nlogin: ");
    EXPECT_EQ(t.host.transcript,
              "This device is locked\r\nlogin: \r\n##===== Connection Lost =====\r\n"
              "## The device closed the telnet connection.\r\n## ErrorEvent = eeDisconnect\r\n"
              "##=========================\r\n");
}

TEST(ConsoleChannelTelnet, AnExpectedCloseOnlyClearsTelnetConnected) {
    {
        Connected t;
        t.host.state = 100;
        // This flag is what makes the close harmless: without it the same close would show the box
        // and end the run. No report goes to the transcript either.
        t.host.disconnectExpected = true;  // the restart command has gone out
        t.peer.Close(false);
        t.loop.RunUntilFor([&] { return !t.channel.TelnetConnected(); }, 1000);
        t.loop.RunPending();
        EXPECT_FALSE(t.channel.TelnetConnected());
        EXPECT_TRUE(t.op.Boxes().empty());
        EXPECT_EQ(t.host.timersStopped + t.host.endedOnError, 0);
        EXPECT_EQ(t.host.transcript, "");
    }
    {
        Connected t;
        t.channel.CloseDeviceChannel();
        EXPECT_FALSE(t.channel.TelnetConnected()) << "closing clears it as the disconnect event does";
        // Closing may leave events in the loop; running them shows that the program's own close is
        // not taken for a lost connection afterwards.
        t.loop.RunPending();
        EXPECT_TRUE(t.op.Boxes().empty());
        EXPECT_EQ(t.host.endedOnError, 0);
    }
}

TEST(ConsoleChannelTelnet, AnOpenWhileConnectedKeepsTheConnection) {
    Connected t;
    t.channel.OpenTelnet("127.0.0.1");
    t.loop.RunPending();
    EXPECT_TRUE(t.channel.TelnetConnected());
    // The peer has accepted only the first connection, so this byte can arrive only if that one is
    // still in use after the second open.
    t.peer.Send("x");
    t.host.state = stSystemCheck;
    t.loop.RunUntilFor([&] { return !t.host.resultText.empty(); }, 1000);
    EXPECT_EQ(t.host.resultText, "x");
}

// ---- serial port

TEST(ConsoleChannelSerial, APortThatCannotBeOpenedLeavesTheChannelClosed) {
    Channel t;
    t.channel.MyComm.SetMyCommName("/nonexistent/port");
    // The failure to open reaches the caller as an exception, not as a box, so the caller has to
    // handle it; the channel stays closed and can be asked for its state.
    EXPECT_THROW(t.channel.OpenSerial(), EMyCommError);
    EXPECT_FALSE(t.channel.SerialOpen());
    // Nothing is in use, so a late report of the line changes nothing.
    t.channel.MyCommLineError(t.channel.MyComm, "Input/output error");
    EXPECT_TRUE(t.op.Boxes().empty());
    EXPECT_EQ(t.host.endedOnError, 0);
}

}  // namespace
