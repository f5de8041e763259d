#include "TFTPsrv.h"

#include "platform/net/SocketInit.h"

namespace {
const char* const kSocketLayerFailed = "Winsockの初期化に失敗しました。";
}  // namespace

TTFTPsrv::TTFTPsrv(EventLoop& loop) : TTFTPsrv(loop, EnsureSocketsStarted) {}

TTFTPsrv::TTFTPsrv(EventLoop& loop, SocketLayerStart startSocketLayer)
    : startSocketLayer_(std::move(startSocketLayer)), socket_(loop), transfer_(loop, *this) {
    socket_.OnReadable = [this] { ReceivePacket(); };
    transfer_.OnError = [this](int code, const std::string& text) { RaiseError(code, text); };
    transfer_.OnProgress = [this](std::uint32_t bytes) {
        if (OnProgress) OnProgress(*this, bytes);
    };
    transfer_.OnTimeout = [this] {
        if (OnTimeout) OnTimeout(*this);
    };
    transfer_.OnRetry = [this](int count) {
        if (OnRetry) OnRetry(*this, count);
    };
    transfer_.OnTransferStart = [this] {
        servedSinceStart_ = true;
        if (OnTransferStart) OnTransferStart(*this);
    };
    transfer_.OnTransferFinish = [this] {
        if (OnTransferFinish) OnTransferFinish(*this);
    };
    transfer_.OnRefused = [this](const SocketAddress& from, const std::string& name, int code, const std::string& text) {
        if (OnRefused) OnRefused(*this, from, name, code, text);
    };
}

TTFTPsrv::~TTFTPsrv() {
    transfer_.Abandon();
    // Uses claimed_, not ClientAddress(), because SetClientAddress may have changed that since the
    // claim.
    if (active_ && sharedPort_) sharedPort_->Release(claimed_, *this);
    socket_.Close();
}

SocketAddress TTFTPsrv::LocalAddress() const {
    if (sharedPort_) return sharedPort_->LocalAddress();
    return socket_.LocalAddress();
}

void TTFTPsrv::Start() {
    // Already serving: forget any transfer under way, but keep the socket.
    transfer_.Abandon();
    servedSinceStart_ = false;
    if (active_) return;
    if (sharedPort_) {
        // The port is open already; this server only takes its router's share of it.
        if (const int err = sharedPort_->Claim(ClientAddress(), *this); err != 0) {
            RaiseError(err, "Bind Error : " + std::to_string(err));
        } else {
            claimed_ = ClientAddress();
            active_ = true;
        }
        if (OnStart) OnStart(*this);
        return;
    }
    if (startSocketLayer_() != 0) {
        RaiseError(0, kSocketLayerFailed);
        return;
    }
    if (!socket_.Open(bindAddress_, port_)) {
        const int err = socket_.Error();
        if (!socket_.BindFailed()) {
            RaiseError(err, "Socket Error : " + std::to_string(err));
            return;
        }
        active_ = false;
        RaiseError(err, "Bind Error : " + std::to_string(err));
    } else {
        active_ = true;
    }
    // Raised after every bind attempt; Active tells how it went.
    if (OnStart) OnStart(*this);
}

void TTFTPsrv::Stop() {
    // A transfer cut short by Stop ends without OnTransferFinish.
    transfer_.Abandon();
    if (active_) {
        if (sharedPort_) sharedPort_->Release(claimed_, *this);
        else socket_.Close();
        // Cleared before OnStop, so that a handler sees the server stopped and may call Start
        // again.
        active_ = false;
    }
    if (OnStop) OnStop(*this);
}

void TTFTPsrv::RaiseError(int code, const std::string& text) {
    if (OnError) OnError(*this, code, text);
}

void TTFTPsrv::ReceivePacket() {
    SocketAddress from;
    const int n = socket_.ReceiveFrom(receiveBuffer_, sizeof receiveBuffer_, from);
    if (n < 0) {
        const int err = socket_.Error();
        if (err != 0) RaiseError(err, "Receive Error : " + std::to_string(err));
        return;
    }
    // The buffer holds 1025 bytes: a count of 1024 goes on to the transfer, while 1025 means the
    // spare byte was filled and the datagram is handed over as oversized.
    if (static_cast<std::size_t>(n) > ReceiveSize) {
        transfer_.HandleOversized(from, SocketErrorMessageSize());
        return;
    }
    HandleDatagram(receiveBuffer_, static_cast<std::size_t>(n), from);
}

void TTFTPsrv::HandleDatagram(const std::uint8_t* data, std::size_t len, const SocketAddress& from) {
    transfer_.HandleDatagram(data, len, from);
}

void TTFTPsrv::SendDatagram(const std::uint8_t* data, std::size_t len, const SocketAddress& to) {
    if (sharedPort_) sharedPort_->Send(data, len, to);
    else socket_.SendTo(data, len, to);
}

void TTFTPsrv::PortDatagram(const std::uint8_t* data, std::size_t len, const SocketAddress& from) {
    transfer_.HandleDatagram(data, len, from);
}

void TTFTPsrv::PortOversized(const SocketAddress& from, int error) { transfer_.HandleOversized(from, error); }

bool TTFTPsrv::PortAwaits(const std::string& name) const {
    return active_ && !servedSinceStart_ && !awaitedName_.empty() && name == awaitedName_;
}
