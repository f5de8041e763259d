/*
 * Builds an echo request as bytes and decides whether a received ICMP message concerns a given
 * request. MatchIcmp steps over the IPv4 header if there is one, then compares a reply's own
 * fields or, for an error message, those of the datagram quoted inside it. Multi-byte fields go
 * high byte first.
 */
#include "platform/net/IcmpEchoPacket.h"

namespace {
constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kUnreachable = 3;
constexpr std::uint8_t kRedirect = 5;
constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kTimeExceeded = 11;
constexpr std::size_t kIcmpHeader = 8;
constexpr std::size_t kMinIpHeader = 20;

std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Length of a well-formed IPv4 header at p, or 0.
std::size_t IpHeaderLength(const std::uint8_t* p, std::size_t len) {
    // The first byte packs the version and the header length in 32-bit words: 0x45 is version 4
    // and 5 * 4 = 20 bytes.
    if (len < kMinIpHeader || (p[0] >> 4) != 4) return 0;
    const std::size_t ihl = std::size_t(p[0] & 0x0F) * 4;
    return ihl >= kMinIpHeader && ihl <= len ? ihl : 0;
}

// Whether an error message's quoted datagram is our request: sent to the target, ICMP, an
// echo request with our identifier and sequence.
bool QuotesOurRequest(const std::uint8_t* quoted, std::size_t len, const EchoRequestId& request) {
    const std::size_t ihl = IpHeaderLength(quoted, len);
    // A nonzero ihl proves at least 20 bytes, so the protocol at 9 and the destination at 16 can
    // be read before the ICMP part is measured.
    if (ihl == 0 || quoted[9] != 1 /* ICMP */ || len < ihl + kIcmpHeader) return false;
    if (Be32(quoted + 16) != request.target) return false;
    const std::uint8_t* icmp = quoted + ihl;
    return icmp[0] == kEchoRequest && Be16(icmp + 4) == request.id && Be16(icmp + 6) == request.seq;
}
}  // namespace

std::uint16_t InternetChecksum(const std::uint8_t* data, std::size_t len) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < len; i += 2) sum += Be16(data + i);
    // An odd last byte counts as the high half of a word: 01 02 03 gives 0x0102 + 0x0300 = 0x0402,
    // and the result is 0xFBFD.
    if (len & 1) sum += std::uint32_t(data[len - 1]) << 8;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

std::string BuildEchoRequest(std::uint16_t id, std::uint16_t seq) {
    // The checksum field must hold zeros while the sum is taken, so it is filled in last.
    std::string packet(kIcmpHeader, '\0');
    packet[0] = static_cast<char>(kEchoRequest);
    packet[4] = static_cast<char>(id >> 8);
    packet[5] = static_cast<char>(id & 0xFF);
    packet[6] = static_cast<char>(seq >> 8);
    packet[7] = static_cast<char>(seq & 0xFF);
    packet.append(kEchoPayload, sizeof kEchoPayload - 1);
    const std::uint16_t sum =
        InternetChecksum(reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size());
    packet[2] = static_cast<char>(sum >> 8);
    packet[3] = static_cast<char>(sum & 0xFF);
    return packet;
}

IcmpMatch MatchIcmp(const std::uint8_t* data, std::size_t len, bool withIpHeader, std::uint32_t from,
                    const EchoRequestId& request, int& type) {
    type = -1;
    if (withIpHeader) {
        const std::size_t ihl = IpHeaderLength(data, len);
        // Either branch leaves at least 8 ICMP bytes, so taking kIcmpHeader from len further down
        // cannot wrap.
        if (ihl == 0 || len < ihl + kIcmpHeader) return IcmpMatch::TooShort;
        data += ihl;
        len -= ihl;
    } else if (len < kIcmpHeader) {
        return IcmpMatch::TooShort;
    }
    type = data[0];
    switch (data[0]) {
        case kEchoReply:
            if (from == request.target && Be16(data + 4) == request.id && Be16(data + 6) == request.seq)
                return IcmpMatch::Reply;
            return IcmpMatch::Ignore;
        case kEchoRequest:
            return IcmpMatch::Ignore;  // our own request seen on loopback, or someone else's
        default:
            // An error may come from a router on the way, so from is not compared; the target is
            // looked for in the quoted header.
            break;
    }
    // Error messages quote the IP header and the first 8 bytes of the datagram they are about.
    if (!QuotesOurRequest(data + kIcmpHeader, len - kIcmpHeader, request)) return IcmpMatch::Ignore;
    switch (data[0]) {
        case kUnreachable: return IcmpMatch::Unreachable;
        case kRedirect: return IcmpMatch::Redirect;
        case kTimeExceeded: return IcmpMatch::TimeExceeded;
        default: return IcmpMatch::OtherType;
    }
}
