// Picking the answer to our echo request out of everything an ICMP socket receives.

#include <gtest/gtest.h>

#include <string>

#include "platform/net/IcmpEchoPacket.h"

namespace {

constexpr std::uint32_t kTarget = (127u << 24) | 1u;
constexpr std::uint32_t kOther = (127u << 24) | 2u;

// A minimal IPv4 packet. 0x45 means version 4 and a header of five 32-bit words, the 20 bytes made
// here; byte 8 is the time to live. Total length and checksum stay zero, so these tests pass only
// if the matcher does not insist on them.
std::string Ip(std::uint32_t src, std::uint32_t dst, const std::string& payload) {
    std::string h(20, '\0');
    h[0] = 0x45;
    h[8] = 64;
    h[9] = 1;  // ICMP
    for (int i = 0; i < 4; ++i) {
        // Writes network order: i = 0 shifts by 24 and stores the top octet first, and the cast
        // keeps just the low 8 bits.
        h[12 + i] = static_cast<char>(src >> (24 - 8 * i));
        h[16 + i] = static_cast<char>(dst >> (24 - 8 * i));
    }
    return h + payload;
}

// An ICMP message with the 8-byte echo header: type, code 0, checksum left zero, then identifier
// and sequence, high byte first. The answer is recognised by those last two fields.
std::string Icmp(int type, std::uint16_t id, std::uint16_t seq, const std::string& rest = "payload") {
    std::string m(8, '\0');
    m[0] = static_cast<char>(type);
    m[4] = static_cast<char>(id >> 8);
    m[5] = static_cast<char>(id & 0xFF);
    m[6] = static_cast<char>(seq >> 8);
    m[7] = static_cast<char>(seq & 0xFF);
    return m + rest;
}

// An error message of the type quoting the request it is about.
std::string ErrorAbout(int type, std::uint32_t quotedDst, std::uint16_t id, std::uint16_t seq) {
    // The type and seven zeros form the 8-byte error header. Behind it come the quoted IP header
    // and just the first 8 bytes of the request, the least a sender of errors must quote. The
    // quoted identifier therefore lies at offset 8 + 20 + 4 = 32.
    return std::string(1, static_cast<char>(type)) + std::string(7, '\0') + Ip(0, quotedDst, Icmp(8, id, seq, ""));
}

TEST(IcmpEchoPacket, TheRequestCarriesItsIdentifierSequenceAndAValidChecksum) {
    const std::string p = BuildEchoRequest(0x1234, 0xBEEF);
    // 8 bytes of header and 32 of data.
    ASSERT_EQ(p.size(), 40u);
    EXPECT_EQ(static_cast<unsigned char>(p[0]), 8);
    EXPECT_EQ(static_cast<unsigned char>(p[4]), 0x12);
    EXPECT_EQ(static_cast<unsigned char>(p[7]), 0xEF);
    EXPECT_EQ(InternetChecksum(reinterpret_cast<const std::uint8_t*>(p.data()), p.size()), 0)
        << "a packet with its checksum sums to zero";
}

TEST(IcmpEchoPacket, OnlyTheAnswerToOurRequestCounts) {
    const EchoRequestId req{kTarget, 0x4242, 7};
    // A reply must come from the target itself, while an error may come from any router on the way
    // and is judged by the destination, identifier and sequence it quotes. The last row gives its
    // length of 4 explicitly, because a string built from the literal alone would end at the first
    // zero and be empty.
    struct Case {
        const char* name;
        std::uint32_t from;
        std::string icmp;
        IcmpMatch match;
    } cases[] = {
        {"our reply", kTarget, Icmp(0, 0x4242, 7), IcmpMatch::Reply},
        {"our own request, seen on loopback", kTarget, Icmp(8, 0x4242, 7), IcmpMatch::Ignore},
        {"a stray reply to another identifier", kTarget, Icmp(0, 0x4243, 7), IcmpMatch::Ignore},
        {"a reply to an earlier request", kTarget, Icmp(0, 0x4242, 6), IcmpMatch::Ignore},
        {"a reply from another address", kOther, Icmp(0, 0x4242, 7), IcmpMatch::Ignore},
        {"unreachable about ours", kOther, ErrorAbout(3, kTarget, 0x4242, 7), IcmpMatch::Unreachable},
        {"unreachable about another", kOther, ErrorAbout(3, kTarget, 0x4242, 8), IcmpMatch::Ignore},
        {"unreachable about another address", kOther, ErrorAbout(3, kOther, 0x4242, 7), IcmpMatch::Ignore},
        {"redirect about ours", kOther, ErrorAbout(5, kTarget, 0x4242, 7), IcmpMatch::Redirect},
        {"time exceeded about ours", kOther, ErrorAbout(11, kTarget, 0x4242, 7), IcmpMatch::TimeExceeded},
        {"parameter problem about ours", kOther, ErrorAbout(12, kTarget, 0x4242, 7), IcmpMatch::OtherType},
        {"a message of another kind quoting nothing", kOther, Icmp(9, 0, 0), IcmpMatch::Ignore},
        {"too short", kTarget, std::string("\0\0\0\0", 4), IcmpMatch::TooShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A raw socket gets the IP header in front; a ping socket the ICMP message alone.
        const std::string raw = Ip(c.from, (127u << 24) | 1u, c.icmp);
        // Just a place for the out parameter; the checks look at the returned match alone.
        int type = -1;
        EXPECT_EQ(MatchIcmp(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size(), true, c.from, req, type),
                  c.match);
        EXPECT_EQ(MatchIcmp(reinterpret_cast<const std::uint8_t*>(c.icmp.data()), c.icmp.size(), false, c.from, req,
                            type),
                  c.match);
    }
    // A raw packet whose IP header is cut short.
    int type = -1;
    // Twelve bytes end just before the source address, so the header cannot be read in full.
    const std::string cut = Ip(kTarget, kTarget, "").substr(0, 12);
    EXPECT_EQ(MatchIcmp(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size(), true, kTarget, req, type),
              IcmpMatch::TooShort);
}

}  // namespace
