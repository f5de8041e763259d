// A ping socket hears of an unreachable router through its error queue, not as a received
// message: records of that queue, built as the system hands them over, judged as answers to
// our request.

#include <gtest/gtest.h>

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/net/IcmpEcho_posix.h"

namespace {

// The two bytes differ, so a judgement that read the sequence in the wrong byte order would see
// 0x0B0A and match nothing.
constexpr std::uint16_t kSeq = 0x0A0B;

// One record as recvmsg(MSG_ERRQUEUE) gives it: the start of our request as data, and the
// system's report (with the offending router's address behind it) as control messages.
struct Record {
    // iov points into data, and msg points at iov and control, all inside this object. A copied or
    // moved Record would keep pointers to the old one, so each test builds its record in place.
    std::vector<std::uint8_t> data;
    alignas(cmsghdr) unsigned char control[256] = {};
    iovec iov{};
    msghdr msg{};

    // The header is an echo request's: type 8, code 0, checksum, identifier, then the sequence
    // with its high byte first. A dataLength of 7 cuts off the low sequence byte, and 40 pads with
    // zeros.
    Record(std::uint16_t seq, std::size_t dataLength) {
        data = {8, 0, 0x12, 0x34, 0x00, 0x2A, static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq)};
        data.resize(dataLength);
        // Taken after the resize, which may move the bytes to a new buffer.
        iov = {data.data(), data.size()};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = 0;
    }
    // Puts one more control message behind those already there. Together they must fit into the
    // 256 bytes of control.
    void AddControl(int level, int type, const void* payload, std::size_t size) {
        auto* c = reinterpret_cast<cmsghdr*>(control + used_);
        c->cmsg_level = level;
        c->cmsg_type = type;
        // The length leaves out the padding after the payload, while CMSG_SPACE below counts it,
        // so that the next header starts aligned. An int gives 20 and 24 on a 64-bit system.
        c->cmsg_len = CMSG_LEN(size);
        std::memcpy(CMSG_DATA(c), payload, size);
        used_ += CMSG_SPACE(size);
        msg.msg_controllen = used_;
    }
    void AddReport(std::uint8_t origin, std::uint8_t type, std::uint8_t code = 0) {
        // The offender's address has to follow the error directly, because SO_EE_OFFENDER looks
        // for it right behind that structure.
        struct {
            sock_extended_err err;
            sockaddr_in offender;
        } report{};
        report.err.ee_errno = type == 3 ? EHOSTUNREACH : EPROTO;
        report.err.ee_origin = origin;
        report.err.ee_type = type;
        report.err.ee_code = code;
        report.offender.sin_family = AF_INET;
        report.offender.sin_addr.s_addr = htonl(0xC0000201);
        AddControl(IPPROTO_IP, IP_RECVERR, &report, sizeof report);
    }

private:
    // Bytes of control in use, padding included: the offset of the next header and also the length
    // given in msg.
    std::size_t used_ = 0;
};

TEST(IcmpErrorQueue, ReportsAboutOurRequestEndItAsTheWindowNeeds) {
    const struct {
        const char* what;
        std::uint8_t origin, type;
        std::uint16_t seq;
        std::size_t dataLength;
        IcmpMatch match;
    } cases[] = {
        {"host unreachable", SO_EE_ORIGIN_ICMP, 3, kSeq, 8, IcmpMatch::Unreachable},
        {"time exceeded", SO_EE_ORIGIN_ICMP, 11, kSeq, 40, IcmpMatch::TimeExceeded},
        {"redirect", SO_EE_ORIGIN_ICMP, 5, kSeq, 8, IcmpMatch::Redirect},
        {"parameter problem", SO_EE_ORIGIN_ICMP, 12, kSeq, 8, IcmpMatch::OtherType},
        {"about an earlier request", SO_EE_ORIGIN_ICMP, 3, kSeq - 1, 8, IcmpMatch::Ignore},
        {"too short to quote a sequence", SO_EE_ORIGIN_ICMP, 3, kSeq, 7, IcmpMatch::Ignore},
        {"the system's own complaint", SO_EE_ORIGIN_LOCAL, 0, kSeq, 8, IcmpMatch::Ignore},
    };
    for (const auto& c : cases) {
        Record r(c.seq, c.dataLength);
        r.AddReport(c.origin, c.type);
        // No case has the type -1, so a judgement that forgets to set it fails the check below.
        int type = -1;
        EXPECT_EQ(JudgeErrorQueueRecord(r.msg, r.data.size(), kSeq, type), c.match) << c.what;
        if (c.match != IcmpMatch::Ignore) {
            EXPECT_EQ(type, c.type) << c.what;
        }
    }
}

TEST(IcmpErrorQueue, TheReportIsFoundAmongOtherControlMessages) {
    Record r(kSeq, 8);
    // The TTL message goes in first, so looking at the first control message alone would miss the
    // report.
    const int ttl = 64;
    r.AddControl(IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    r.AddReport(SO_EE_ORIGIN_ICMP, 3, 1);
    int type = -1;
    EXPECT_EQ(JudgeErrorQueueRecord(r.msg, r.data.size(), kSeq, type), IcmpMatch::Unreachable);
    EXPECT_EQ(type, 3);

    Record none(kSeq, 8);
    none.AddControl(IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    EXPECT_EQ(JudgeErrorQueueRecord(none.msg, none.data.size(), kSeq, type), IcmpMatch::Ignore)
        << "no report, nothing judged";
}

}  // namespace
