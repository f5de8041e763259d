// The telnet layer of the router's connection: what is text, what is telnet, what is refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transport/TelnetReceiver.h"

namespace {

const std::string kIac = "\xFF";
const std::string kGa = kIac + "\xF9";

struct Taken {
    std::string text, telnet, answer;
};

Taken TakeAll(const std::vector<std::string>& reads) {
    TelnetReceiver r;
    Taken t;
    for (const auto& bytes : reads) {
        const TelnetReceiver::Received in = r.Take(bytes);
        for (const auto& p : in.pieces) (p.telnet ? t.telnet : t.text) += p.bytes;
        t.answer += in.answer;
    }
    return t;
}

TEST(TelnetReceiver, TakesTelnetOutOfTheTextAndRefusesEveryOption) {
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        std::string text, telnet, answer;
    } cases[] = {
        {"plain text", {"Manager > "}, "Manager > ", "", ""},
        {"go-ahead after the prompt", {"login: " + kGa}, "login: ", kGa, ""},
        {"requests refused",
         {"\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x18login: "},
         "login: ",
         "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x18",
         "\xFF\xFE\x01\xFF\xFE\x03\xFF\xFC\x18"},
        {"refusals need no answer", {"\xFF\xFC\x01\xFF\xFE\x18x"}, "x", "\xFF\xFC\x01\xFF\xFE\x18", ""},
        {"subnegotiation", {"a\xFF\xFA\x18\x01\xFF\xFF\xFF\xF0" "b"}, "ab", "\xFF\xFA\x18\x01\xFF\xFF\xFF\xF0", ""},
        {"doubled IAC is a data byte", {"a\xFF\xFF" "b"}, "a\xFF" "b", "", ""},
        {"cut inside sequences",
         {"a\xFF", "\xFD", "\x01" "b\xFF", "\xFF" "c\xFF", "\xF9"},
         "ab\xFF" "c",
         "\xFF\xFD\x01" + kGa,
         "\xFF\xFC\x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Taken t = TakeAll(c.reads);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.telnet, c.telnet);
        EXPECT_EQ(t.answer, c.answer);
    }
}

TEST(TelnetReceiver, PiecesKeepTheirOrder) {
    TelnetReceiver r;
    const TelnetReceiver::Received in = r.Take("one\r\n\xFF\xF9two");
    ASSERT_EQ(in.pieces.size(), 3u);
    EXPECT_EQ(in.pieces[0].bytes, "one\r\n");
    EXPECT_TRUE(in.pieces[1].telnet);
    EXPECT_EQ(in.pieces[2].bytes, "two");
    EXPECT_FALSE(in.pieces[2].telnet);
}

}  // namespace
