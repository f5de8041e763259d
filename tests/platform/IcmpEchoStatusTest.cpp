// What the system's echo call on Windows answers, judged as the connection window needs it:
// every IP status the call can give, and the call's own failures.

#include <gtest/gtest.h>

#include "platform/net/IcmpEchoStatus.h"

namespace {

using namespace ipstatus;

TEST(IcmpEchoStatus, EveryIpStatusHasTheOutcomeTheWindowHandles) {
    // The four unreachable statuses share one outcome, as do the two for an expired time to live.
    // The last two rows are not IP statuses at all and show that an unknown number ends as Error
    // instead of being taken for silence or a reply.
    const struct {
        unsigned long status;
        EchoOutcome outcome;
    } cases[] = {
        {kSuccess, EchoOutcome::Reply},
        {kReqTimedOut, EchoOutcome::TimedOut},
        {kDestNetUnreachable, EchoOutcome::Unreachable},
        {kDestHostUnreachable, EchoOutcome::Unreachable},
        {kDestProtUnreachable, EchoOutcome::Unreachable},
        {kDestPortUnreachable, EchoOutcome::Unreachable},
        {kTtlExpiredTransit, EchoOutcome::TimeExceeded},
        {kTtlExpiredReassem, EchoOutcome::TimeExceeded},
        {kBufTooSmall, EchoOutcome::Error},
        {kNoResources, EchoOutcome::Error},
        {kBadOption, EchoOutcome::Error},
        {kHwError, EchoOutcome::Error},
        {kPacketTooBig, EchoOutcome::Error},
        {kBadReq, EchoOutcome::Error},
        {kBadRoute, EchoOutcome::Error},
        {kParamProblem, EchoOutcome::Error},
        {kSourceQuench, EchoOutcome::Error},
        {kOptionTooBig, EchoOutcome::Error},
        {kBadDestination, EchoOutcome::Error},
        {kGeneralFailure, EchoOutcome::Error},
        {8, EchoOutcome::Error},  // a Win32 error: not enough memory
        {12345, EchoOutcome::Error},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EchoOutcomeOfIpStatus(c.status), c.outcome) << "status " << c.status;
}

TEST(IcmpEchoStatus, OneCallOfTheSystemsEcho) {
    // The second address differs only in its last octet, so a row can tell an answer from the
    // router from one sent by another machine.
    constexpr std::uint32_t kRouter = 0xC0000201;  // 192.0.2.1
    constexpr std::uint32_t kHop = 0xC0000202;
    const struct {
        const char* what;
        // With replies at 0 the call itself failed and lastError decides; with 1 there is a reply,
        // and its status and sender decide. Success counts only from the router, but an error
        // status is accepted from a gateway too.
        unsigned long replies, lastError, status;
        std::uint32_t from;
        EchoOutcome outcome;
        // A call that fails with lastError 0 gives no reason, so kGeneralFailure is expected in
        // its place. An echo from elsewhere is an Error with code 0, as the system reported none.
        unsigned long errorCode;  // whose text is shown, for Error
    } cases[] = {
        {"the router answers", 1, 0, kSuccess, kRouter, EchoOutcome::Reply, 0},
        {"an echo reply from elsewhere", 1, 0, kSuccess, kHop, EchoOutcome::Error, 0},
        {"silence", 0, kReqTimedOut, 0, 0, EchoOutcome::TimedOut, 0},
        {"no route, said by the call", 0, kDestHostUnreachable, 0, 0, EchoOutcome::Unreachable, 0},
        {"no route, said by a gateway", 1, 0, kDestNetUnreachable, kHop, EchoOutcome::Unreachable, 0},
        {"time to live out on the way", 1, 0, kTtlExpiredTransit, kHop, EchoOutcome::TimeExceeded, 0},
        {"failed without saying why", 0, 0, 0, 0, EchoOutcome::Error, kGeneralFailure},
        {"failed for want of memory", 0, 8, 0, 0, EchoOutcome::Error, 8},
        {"a general failure", 0, kGeneralFailure, 0, 0, EchoOutcome::Error, kGeneralFailure},
        {"a reply with a bad status", 1, 0, kParamProblem, kRouter, EchoOutcome::Error, kParamProblem},
    };
    for (const auto& c : cases) {
        // 99 appears in no row, so the check below fails if the function leaves errorCode unset,
        // including for outcomes that are not errors.
        unsigned long errorCode = 99;
        EXPECT_EQ(JudgeSystemEcho(c.replies, c.lastError, c.status, c.from, kRouter, errorCode), c.outcome) << c.what;
        EXPECT_EQ(errorCode, c.errorCode) << c.what;
    }
}

}  // namespace
