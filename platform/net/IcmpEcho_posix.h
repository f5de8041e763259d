#pragma once
// POSIX only: the echo client with a chosen kind of socket, for tests of each kind. The
// program uses CreateSystemIcmpEcho, which tries a ping socket first and a raw socket next.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/IcmpEcho.h"
#include "platform/net/IcmpEchoPacket.h"

struct msghdr;

enum class IcmpSocketKind { Any, Ping, Raw };

std::unique_ptr<IcmpEcho> CreatePosixIcmpEcho(EventLoop& loop, IcmpSocketKind kind);

// The error text when the system refuses both kinds of socket: it names both remedies.
std::string IcmpSocketsRefusedText(int pingError, int rawError);

// Judges one record read from a ping socket's error queue (recvmsg with MSG_ERRQUEUE): the
// system's report of an ICMP error about a request, with the start of the request (length
// bytes) in the message's data. Ignore when it is no ICMP report or about another sequence
// than seq; type receives the ICMP type otherwise.
IcmpMatch JudgeErrorQueueRecord(const msghdr& msg, std::size_t length, std::uint16_t seq, int& type);
