// Line ends of the router's output: one CR LF per line end, whatever the router ends its lines
// with and wherever its output was cut into chunks.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RouterReplySamples.h"
#include "StandIns.h"
#include "console/ConsoleChannel.h"
#include "console/ReceivedLineEnds.h"
#include "console/uGblMthod.h"
#include "platform/loop/VirtualLoop.h"
#include "platform/ui/ScriptedOperator.h"

namespace {

std::string Feed(const std::vector<std::string>& chunks) {
    ReceivedLineEnds ends;
    std::string out;
    for (const auto& c : chunks) out += ends.Next(c);
    return out;
}

TEST(ReceivedLineEnds, EachLineEndBecomesOneCrLf) {
    struct Case {
        std::vector<std::string> chunks;
        std::string out;
    } cases[] = {
        {{"a\r\nb\r\n"}, "a\r\nb\r\n"},
        {{"a\rb\r"}, "a\r\nb\r\n"},
        {{"a\nb\n"}, "a\r\nb\r\n"},          // lone LF
        {{"a\n\rb\n\r"}, "a\r\nb\r\n"},      // LF CR
        {{"a\r\r\nb\r\r\n"}, "a\r\nb\r\n"},  // CR CR LF
        {{"a\r\n\r\nb"}, "a\r\n\r\nb"},      // an empty line stays one
        {{"a\n\nb"}, "a\r\n\r\nb"},
        {{"a\n\r\n\rb"}, "a\r\n\r\nb"},
        {{"a\r\r\n\r\r\nb"}, "a\r\n\r\nb"},
        {{"a\r\rb"}, "a\r\n\r\nb"},          // lone CRs without an LF are a line end each
        // cut anywhere inside a line end
        {{"a\r", "\nb"}, "a\r\nb"},
        {{"a\r", "\r\nb"}, "a\r\nb"},
        {{"a\r\r", "\nb"}, "a\r\nb"},
        {{"a\r", "\r", "\nb"}, "a\r\nb"},
        {{"a\n", "\rb"}, "a\r\nb"},
        {{"a\r", "\rb"}, "a\r\n\r\nb"},
        {{"a\r", "", "\nb"}, "a\r\nb"},      // an empty chunk between forgets nothing
        // the line end is given out at once; only a CR that may still belong to it waits
        {{"Manager > \r"}, "Manager > \r\n"},
        {{"a\n"}, "a\r\n"},
        {{"a\r\r"}, "a\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.chunks));
        EXPECT_EQ(Feed(c.chunks), c.out);
    }
}

TEST(ReceivedLineEnds, ResetForgetsTheCrTheLastConnectionEndedWith) {
    ReceivedLineEnds ends;
    EXPECT_EQ(ends.Next("login: \r\r"), "login: \r\n");
    ends.Reset();
    EXPECT_EQ(ends.Next("\nManager > "), "\r\nManager > ");
}

// The router's line ends in each form the channel meets.
std::string WithLineEnds(const std::string& crLf, const std::string& end) {
    std::string out;
    for (std::size_t i = 0; i < crLf.size(); ++i) {
        if (crLf.compare(i, 2, "\r\n") == 0) {
            out += end;
            ++i;
        } else {
            out += crLf[i];
        }
    }
    return out;
}

// The serial console's chunks through the channel, into the reply buffer of the system check.
// Each reply ends in its prompt, so nothing of one is left open for the next.
struct Channel {
    VirtualLoop loop;
    ScriptedOperator op{&loop};
    StandInHost host;
    ConsoleChannel channel{loop, op};
    Channel() {
        channel.SetHost(&host);
        host.state = RoutedState::stSystemCheck;
    }
    std::string Receive(const std::vector<std::string>& chunks) {
        host.resultText.clear();
        for (const std::string& c : chunks)
            channel.MyCommReceive(channel.MyComm, c.c_str(), static_cast<std::uint32_t>(c.size()));
        return host.resultText;
    }
};

// Every reply, in every line end form, cut at every byte and into random pieces, reaches the
// reply buffer as the same text as in one piece: the router's own text with CR LF line ends (the
// model of "sh sys" is read by its line number, so an extra empty line would misread it).
TEST(ReceivedLineEnds, ARepliesTextDoesNotDependOnWhereItWasCut) {
    const char* const replies[] = {samples::kShSys, samples::kShUser, samples::kShFileRez, samples::kShFileNone,
                                   samples::kShLoad, samples::kShFlash};
    const char* const ends[] = {"\r\n", "\r", "\n", "\n\r", "\r\r\n"};
    std::mt19937 rng(20261218);
    Channel t;
    for (const char* reply : replies) {
        for (const char* end : ends) {
            const std::string bytes = WithLineEnds(reply, end);
            SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 16)) + " with " + testing::PrintToString(end));
            const std::string whole = t.Receive({bytes});
            ASSERT_EQ(whole, reply);
            ASSERT_EQ(TGlobalMethod::NormalizeLineEnds(bytes), reply);
            for (std::size_t cut = 1; cut < bytes.size(); ++cut)
                ASSERT_EQ(t.Receive({bytes.substr(0, cut), bytes.substr(cut)}), whole) << "cut at " << cut;
            for (int round = 0; round < 20; ++round) {
                std::vector<std::string> pieces;
                for (std::size_t at = 0; at < bytes.size();) {
                    const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 7)(rng);
                    pieces.push_back(bytes.substr(at, n));
                    at += n;
                }
                ASSERT_EQ(t.Receive(pieces), whole) << "pieces " << testing::PrintToString(pieces);
            }
        }
    }
}

}  // namespace
