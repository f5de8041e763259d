#pragma once
// What the system's echo call on Windows (IcmpSendEcho) answers, as an outcome of the echo
// check. The IP status values are those of the system's headers, written out here so that the
// judgement builds, and is tested, on every platform; the Windows side checks them against the
// headers when it is compiled.

#include <cstdint>

#include "platform/net/IcmpEcho.h"

namespace ipstatus {
inline constexpr unsigned long kSuccess = 0;
inline constexpr unsigned long kBufTooSmall = 11001;
inline constexpr unsigned long kDestNetUnreachable = 11002;
inline constexpr unsigned long kDestHostUnreachable = 11003;
inline constexpr unsigned long kDestProtUnreachable = 11004;
inline constexpr unsigned long kDestPortUnreachable = 11005;
inline constexpr unsigned long kNoResources = 11006;
inline constexpr unsigned long kBadOption = 11007;
inline constexpr unsigned long kHwError = 11008;
inline constexpr unsigned long kPacketTooBig = 11009;
inline constexpr unsigned long kReqTimedOut = 11010;
inline constexpr unsigned long kBadReq = 11011;
inline constexpr unsigned long kBadRoute = 11012;
inline constexpr unsigned long kTtlExpiredTransit = 11013;
inline constexpr unsigned long kTtlExpiredReassem = 11014;
inline constexpr unsigned long kParamProblem = 11015;
inline constexpr unsigned long kSourceQuench = 11016;
inline constexpr unsigned long kOptionTooBig = 11017;
inline constexpr unsigned long kBadDestination = 11018;
inline constexpr unsigned long kGeneralFailure = 11050;
}  // namespace ipstatus

// The outcome an IP status stands for. Everything that is neither an answer, silence, an
// unreachable destination nor an expired time to live is an error whose text the system gives.
EchoOutcome EchoOutcomeOfIpStatus(unsigned long status);

// One call of the system's echo. replies: what the call returned; when 0, lastError says why.
// Otherwise status and from (host byte order) are those of the first reply; an echo reply
// counts only from target. For EchoOutcome::Error, errorCode receives the status or error
// whose system text explains it, or 0 when the reply came from another address.
EchoOutcome JudgeSystemEcho(unsigned long replies, unsigned long lastError, unsigned long status,
                            std::uint32_t from, std::uint32_t target, unsigned long& errorCode);
