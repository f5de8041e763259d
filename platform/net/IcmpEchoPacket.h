#pragma once
// ICMP echo requests as they go out and the judgement of what comes back: whether a received
// ICMP message answers our request (identifier, sequence and address all match) and how.
// A raw socket sees every ICMP message of the host, our own request on loopback included, so
// everything that does not answer our request is ignored.

#include <cstddef>
#include <cstdint>
#include <string>

// The data every echo request carries: the same payload as the system's own ping on Windows.
inline constexpr char kEchoPayload[] = "abcdefghijklmnopqrstuvwabcdefghi";

struct EchoRequestId {
    std::uint32_t target = 0;  // host byte order
    std::uint16_t id = 0;
    std::uint16_t seq = 0;
};

enum class IcmpMatch {
    Ignore,        // not an answer to our request
    Reply,         // echo reply from the target with our identifier and sequence
    Redirect,      // type 5 about our request
    Unreachable,   // type 3 about our request
    TimeExceeded,  // type 11 about our request
    OtherType,     // another type of error message about our request
    TooShort,      // too short to hold an ICMP header
};

// An echo request (type 8) with a 32-byte payload and its checksum.
std::string BuildEchoRequest(std::uint16_t id, std::uint16_t seq);
// The Internet checksum of the bytes.
std::uint16_t InternetChecksum(const std::uint8_t* data, std::size_t len);

// Judges one received message. withIpHeader: the bytes start with the IPv4 header (raw
// sockets); otherwise they are the ICMP message itself (ping sockets). from is the sender.
// type receives the ICMP type when there is one.
IcmpMatch MatchIcmp(const std::uint8_t* data, std::size_t len, bool withIpHeader, std::uint32_t from,
                    const EchoRequestId& request, int& type);
