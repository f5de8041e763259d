/*
 * Translates the status or error number of one system echo call into an EchoOutcome, and picks the
 * number whose text can explain a failure.
 */
#include "platform/net/IcmpEchoStatus.h"

EchoOutcome EchoOutcomeOfIpStatus(unsigned long status) {
    switch (status) {
        case ipstatus::kSuccess: return EchoOutcome::Reply;
        case ipstatus::kReqTimedOut: return EchoOutcome::TimedOut;
        case ipstatus::kDestNetUnreachable:
        case ipstatus::kDestHostUnreachable:
        case ipstatus::kDestProtUnreachable:
        case ipstatus::kDestPortUnreachable:
            return EchoOutcome::Unreachable;
        case ipstatus::kTtlExpiredTransit:
        case ipstatus::kTtlExpiredReassem:
            return EchoOutcome::TimeExceeded;
        default: return EchoOutcome::Error;
    }
}

EchoOutcome JudgeSystemEcho(unsigned long replies, unsigned long lastError, unsigned long status,
                            std::uint32_t from, std::uint32_t target, unsigned long& errorCode) {
    // Without a reply there is no status to read: replies 0 with lastError 11010 gives TimedOut.
    const unsigned long code = replies == 0 ? lastError : status;
    const EchoOutcome outcome = EchoOutcomeOfIpStatus(code);
    errorCode = 0;
    // A lastError of 0 equals kSuccess and would otherwise pass for a reply.
    if (outcome == EchoOutcome::Reply && replies == 0) {
        // No reply and no reason: nothing to show but that it failed.
        errorCode = ipstatus::kGeneralFailure;
        return EchoOutcome::Error;
    }
    if (outcome == EchoOutcome::Reply && from != target) return EchoOutcome::Error;
    // For the outcomes that explain themselves errorCode stays 0.
    if (outcome == EchoOutcome::Error) errorCode = code;
    return outcome;
}
