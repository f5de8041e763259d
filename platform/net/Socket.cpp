#include "platform/net/Socket.h"

#include <cstdio>

#include "platform/net/SocketSys.h"

std::string SocketAddress::IpText() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", (ip >> 24) & 255u, (ip >> 16) & 255u, (ip >> 8) & 255u,
                  ip & 255u);
    return buf;
}

std::string SocketAddress::ToString() const { return IpText() + ":" + std::to_string(port); }

bool SocketAddress::ParseIp(std::string_view text, std::uint32_t& ip) {
    std::uint32_t result = 0;
    int parts = 0;
    std::size_t i = 0;
    while (parts < 4) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        unsigned v = 0;
        int digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            v = v * 10 + unsigned(text[i] - '0');
            // Checked per digit, so v cannot overflow: 256 fails on its value and 0001 on its
            // fourth digit, while 001 passes as 1.
            if (++digits > 3 || v > 255) return false;
            ++i;
        }
        result = (result << 8) | v;
        ++parts;
        if (parts < 4) {
            if (i >= text.size() || text[i] != '.') return false;
            ++i;
        }
    }
    // Text after the fourth part makes the whole address invalid, and ip is written only on
    // success.
    if (i != text.size()) return false;
    ip = result;
    return true;
}

SocketAddress SocketAddress::Loopback(std::uint16_t port, std::uint8_t last) {
    return SocketAddress{(127u << 24) | last, port};
}

static bool ParseBindAddress(const std::string& address, std::uint32_t& ip) {
    if (address.empty()) {
        ip = 0;
        return true;
    }
    return SocketAddress::ParseIp(address, ip);
}

// ---- UDP

UdpSocket::UdpSocket(EventLoop& loop) : loop_(loop) { sys::StartSockets(); }

UdpSocket::~UdpSocket() { Close(); }

bool UdpSocket::Open(const std::string& address, std::uint16_t port) {
    Close();
    bindFailed_ = false;
    std::uint32_t ip = 0;
    if (!ParseBindAddress(address, ip)) {
        error_ = -1;
        return false;
    }
    socket_ = sys::OpenSocket(true);
    if (socket_ == kInvalidSocket) {
        error_ = sys::LastError();
        return false;
    }
    if (!sys::Bind(socket_, SocketAddress{ip, port}, false)) {
        // The error is read before CloseSocket, which could replace it. bindFailed_ lets a caller
        // tell an address or port that cannot be had from the other failures.
        error_ = sys::LastError();
        bindFailed_ = true;
        sys::CloseSocket(socket_);
        socket_ = kInvalidSocket;
        return false;
    }
    error_ = 0;
    watch_ = loop_.Watch(socket_, EventLoop::Readable, [this](unsigned) {
        if (OnReadable) OnReadable();
    });
    return true;
}

void UdpSocket::Close() {
    // The watch goes first, so that the loop never holds a descriptor that is closed and perhaps
    // already reused.
    if (watch_) loop_.Unwatch(watch_);
    watch_ = 0;
    if (socket_ != kInvalidSocket) sys::CloseSocket(socket_);
    socket_ = kInvalidSocket;
}

SocketAddress UdpSocket::LocalAddress() const { return IsOpen() ? sys::LocalOf(socket_) : SocketAddress{}; }

int UdpSocket::ReceiveFrom(void* buffer, std::size_t len, SocketAddress& from) {
    if (!IsOpen()) return -1;
    long n = sys::RecvDatagram(socket_, buffer, len, from);
    if (n < 0) {
        // Readiness can be reported with nothing left to read; that is no error.
        int err = sys::LastError();
        // After -1 on an open socket, error_ 0 means that there was nothing to read; another value
        // is a real failure.
        error_ = sys::WouldBlock(err) ? 0 : err;
        return -1;
    }
    return static_cast<int>(n);
}

int UdpSocket::SetReceiveBuffer(int bytes) { return IsOpen() ? sys::ReceiveBuffer(socket_, bytes) : -1; }

bool UdpSocket::SendTo(const void* data, std::size_t len, const SocketAddress& to) {
    if (!IsOpen()) return false;
    if (sys::SendDatagram(socket_, data, len, to) < 0) {
        error_ = sys::LastError();
        return false;
    }
    return true;
}

// ---- TCP

TcpSocket::TcpSocket(EventLoop& loop) : loop_(loop) { sys::StartSockets(); }

// HandleEvents keeps its own copy of the alive_ pointer, so the false set here still reaches it
// after a handler has deleted the socket.
TcpSocket::~TcpSocket() {
    *alive_ = false;
    Close();
}

bool TcpSocket::Connect(const SocketAddress& to) {
    Close();
    socket_ = sys::OpenSocket(false);
    if (socket_ == kInvalidSocket) {
        error_ = sys::LastError();
        failedStep_ = Step::Connect;
        return false;
    }
    if (sys::ConnectTo(socket_, to)) {
        connecting_ = true;  // reported from the loop, like an attempt still under way
    } else {
        int err = sys::LastError();
        if (!sys::InProgress(err)) {
            error_ = err;
            failedStep_ = Step::Connect;
            sys::CloseSocket(socket_);
            socket_ = kInvalidSocket;
            return false;
        }
        connecting_ = true;
    }
    // A socket becomes writable when its connection attempt ends, well or badly; HandleEvents
    // finds out which.
    watch_ = loop_.Watch(socket_, EventLoop::Writable, [this](unsigned r) { HandleEvents(r); });
    return true;
}

// Takes over an already connected socket, which Close will later close. OnConnect is not called
// for it.
void TcpSocket::Adopt(NativeSocket s) {
    Close();
    socket_ = s;
    connected_ = true;
    watch_ = loop_.Watch(socket_, EventLoop::Readable, [this](unsigned r) { HandleEvents(r); });
}

void TcpSocket::Close() {
    if (watch_) loop_.Unwatch(watch_);
    watch_ = 0;
    if (socket_ != kInvalidSocket) sys::CloseSocket(socket_);
    socket_ = kInvalidSocket;
    connecting_ = connected_ = false;
    // Unsent bytes are dropped, but in_ is kept, so Receive still works in OnDisconnect and
    // OnError.
    out_.clear();
}

SocketAddress TcpSocket::LocalAddress() const { return IsOpen() ? sys::LocalOf(socket_) : SocketAddress{}; }
SocketAddress TcpSocket::PeerAddress() const { return IsOpen() ? sys::PeerOf(socket_) : SocketAddress{}; }

bool TcpSocket::Send(std::string_view data) {
    if (!connected_) return false;
    // True means that the data was accepted, not that it has left. A send error arrives through
    // OnError, possibly before this call returns.
    out_.append(data);
    Flush();
    return true;
}

std::string TcpSocket::Receive() {
    std::string r;
    r.swap(in_);
    return r;
}

void TcpSocket::UpdateWatch() {
    if (!watch_) return;
    unsigned ev = connecting_ ? EventLoop::Writable : EventLoop::Readable;
    // Writable is asked for only while bytes wait; an idle connection is nearly always writable
    // and would keep waking the loop.
    if (connected_ && !out_.empty()) ev |= EventLoop::Writable;
    loop_.SetWatchEvents(watch_, ev);
}

void TcpSocket::Flush() {
    while (!out_.empty() && socket_ != kInvalidSocket) {
        long n = sys::SendBytes(socket_, out_.data(), out_.size());
        if (n < 0) {
            int err = sys::LastError();
            if (sys::WouldBlock(err)) break;
            Fail(err, Step::Send);
            return;
        }
        // A send may take only part: if 10 of 25 bytes go, the other 15 stay at the front for the
        // next round.
        out_.erase(0, static_cast<std::size_t>(n));
    }
    UpdateWatch();
}

void TcpSocket::Fail(int code, Step step) {
    error_ = code;
    failedStep_ = step;
    // The socket is closed before OnError runs, so the handler may call Connect again; nothing
    // here touches the object afterwards, as the handler may delete it.
    Close();
    if (OnError) OnError(code);
}

void TcpSocket::HandleEvents(unsigned ready) {
    // Every handler below may close or even delete this socket.
    const std::shared_ptr<bool> alive = alive_;
    if (connecting_) {
        int err = sys::PendingError(socket_);
        if (err != 0) {
            Fail(err, Step::Connect);
            return;
        }
        connecting_ = false;
        connected_ = true;
        // Moves the watch from Writable to Readable, before the handler gets a chance to close the
        // socket.
        UpdateWatch();
        if (OnConnect) OnConnect();
        return;
    }
    if ((ready & EventLoop::Writable) && !out_.empty()) {
        Flush();
        if (!*alive || socket_ == kInvalidSocket) return;
    }
    if (ready & EventLoop::Readable) {
        char buf[4096];
        bool got = false;
        for (;;) {
            long n = sys::RecvBytes(socket_, buf, sizeof buf);
            if (n > 0) {
                in_.append(buf, static_cast<std::size_t>(n));
                got = true;
                // A read that leaves room in the buffer is taken as the last for now: 5000 waiting
                // bytes come as 4096 and 904, with one OnRead for both.
                if (static_cast<std::size_t>(n) < sizeof buf) break;
                continue;
            }
            if (n == 0) {
                // Deliver what came with the close before telling about the close.
                if (got && OnRead) OnRead();
                if (!*alive || socket_ == kInvalidSocket) return;  // the reader has let go already
                // Zero bytes mean that the peer has finished sending. Closing first lets
                // OnDisconnect connect anew.
                Close();
                if (OnDisconnect) OnDisconnect();
                return;
            }
            int err = sys::LastError();
            if (sys::WouldBlock(err)) break;
            if (got && OnRead) OnRead();
            if (!*alive || socket_ == kInvalidSocket) return;
            Fail(err, Step::Receive);
            return;
        }
        if (got && OnRead) OnRead();
    }
}

// ---- Listener

TcpListener::TcpListener(EventLoop& loop) : loop_(loop) { sys::StartSockets(); }

TcpListener::~TcpListener() { Close(); }

bool TcpListener::Listen(const std::string& address, std::uint16_t port) {
    Close();
    std::uint32_t ip = 0;
    if (!ParseBindAddress(address, ip)) {
        error_ = -1;
        return false;
    }
    socket_ = sys::OpenSocket(false);
    // The steps stop at the first failure, so LastError belongs to that step; it is read before
    // Close.
    if (socket_ == kInvalidSocket || !sys::Bind(socket_, SocketAddress{ip, port}, true) ||
        !sys::ListenOn(socket_)) {
        error_ = sys::LastError();
        Close();
        return false;
    }
    watch_ = loop_.Watch(socket_, EventLoop::Readable, [this](unsigned) {
        // Several connections may wait behind one event, so they are accepted until none is left.
        for (;;) {
            NativeSocket s = sys::AcceptFrom(socket_);
            if (s == kInvalidSocket) return;
            auto conn = std::make_unique<TcpSocket>(loop_);
            conn->Adopt(s);
            // Without a handler conn is destroyed at the end of the round, which closes the
            // connection.
            if (OnAccept)
                OnAccept(std::move(conn));
            // The handler may have closed the listener, and then there is nothing left to accept
            // from.
            if (socket_ == kInvalidSocket) return;
        }
    });
    return true;
}

void TcpListener::Close() {
    if (watch_) loop_.Unwatch(watch_);
    watch_ = 0;
    if (socket_ != kInvalidSocket) sys::CloseSocket(socket_);
    socket_ = kInvalidSocket;
}

SocketAddress TcpListener::LocalAddress() const {
    return socket_ != kInvalidSocket ? sys::LocalOf(socket_) : SocketAddress{};
}
