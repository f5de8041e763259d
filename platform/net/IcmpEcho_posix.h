#pragma once
// POSIX only: the echo client with a chosen kind of socket, for tests of each kind. The
// program uses CreateSystemIcmpEcho, which tries a ping socket first and a raw socket next.

#include <memory>
#include <string>

#include "platform/net/IcmpEcho.h"

enum class IcmpSocketKind { Any, Ping, Raw };

std::unique_ptr<IcmpEcho> CreatePosixIcmpEcho(EventLoop& loop, IcmpSocketKind kind);

// The error text when the system refuses both kinds of socket: it names both remedies.
std::string IcmpSocketsRefusedText(int pingError, int rawError);
