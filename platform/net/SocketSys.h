#pragma once
// The few socket calls whose types or error reporting differ between POSIX and Winsock.

#include <cstddef>
#include <cstdint>

#include "platform/loop/EventLoop.h"
#include "platform/net/Socket.h"

namespace sys {
void StartSockets();
NativeSocket OpenSocket(bool udp);  // non-blocking, close-on-exec; kInvalidSocket on error
void CloseSocket(NativeSocket s);
int LastError();
bool WouldBlock(int err);
bool InProgress(int err);
bool Bind(NativeSocket s, const SocketAddress& a, bool reuse);
bool ConnectTo(NativeSocket s, const SocketAddress& a);
bool ListenOn(NativeSocket s);
NativeSocket AcceptFrom(NativeSocket s);
int PendingError(NativeSocket s);  // SO_ERROR
SocketAddress LocalOf(NativeSocket s);
SocketAddress PeerOf(NativeSocket s);
long SendBytes(NativeSocket s, const void* data, std::size_t len);
long RecvBytes(NativeSocket s, void* buf, std::size_t len);
long SendDatagram(NativeSocket s, const void* data, std::size_t len, const SocketAddress& to);
long RecvDatagram(NativeSocket s, void* buf, std::size_t len, SocketAddress& from);
// SO_RCVBUF: asks for `wanted` bytes (0: asks nothing) and tells the size in effect, -1 on error.
int ReceiveBuffer(NativeSocket s, int wanted);
}  // namespace sys
