/*
 * Wraps a TcpSocket as a client whose connect results arrive from the loop. Socket callbacks pass
 * through to the client's own handlers; errors go through RaiseError, which throws if the number
 * is still non-zero after the handler. A connect that fails inside Open is held back in a timer,
 * and alive_ tells that timer whether the client still exists.
 */
#include "platform/net/TcpClient.h"

#include "platform/net/DottedAddress.h"

namespace {
const char* StepName(TErrorEvent kind) {
    switch (kind) {
        case eeConnect: return "connect";
        case eeSend: return "send";
        case eeReceive: return "receive";
        case eeDisconnect: return "disconnect";
        case eeAccept: return "accept";
        default: return "socket";
    }
}

TErrorEvent KindOf(TcpSocket::Step step) {
    switch (step) {
        case TcpSocket::Step::Connect: return eeConnect;
        case TcpSocket::Step::Send: return eeSend;
        case TcpSocket::Step::Receive: return eeReceive;
    }
    return eeGeneral;
}
}  // namespace

TcpClient::TcpClient(EventLoop& loop) : loop_(loop), socket_(loop) {
    // The client's handler is looked up when the event comes, so it may be set or replaced after
    // construction.
    socket_.OnConnect = [this] {
        if (OnConnect) OnConnect(*this);
    };
    socket_.OnRead = [this] {
        if (OnRead) OnRead(*this);
    };
    socket_.OnDisconnect = [this] {
        if (OnDisconnect) OnDisconnect(*this);
    };
    socket_.OnError = [this](int code) { RaiseError(KindOf(socket_.FailedStep()), code, WinsockErrorCode(code)); };
}

TcpClient::~TcpClient() {
    *alive_ = false;
    if (failureTimer_) loop_.CancelTimer(failureTimer_);
    socket_.OnDisconnect = nullptr;
    socket_.Close();
}

void TcpClient::Open() {
    if (Active()) return;
    std::uint32_t ip = 0;
    int platformError = 0, code = 0;
    if (!ParseDottedDecimal(address_, ip)) {
        code = wsa::kHostNotFound;
    } else if (!socket_.Connect(SocketAddress{ip, port_})) {
        platformError = socket_.Error();
        code = WinsockErrorCode(platformError);
    } else {
        return;
    }
    // Reported from the loop like any other outcome of a connect, after the caller is done.
    failurePending_ = true;
    // This copy outlives the client, so the callback can test it before touching any member. Until
    // it runs, failurePending_ keeps Active() true and a second Open does nothing.
    const std::shared_ptr<bool> alive = alive_;
    failureTimer_ = loop_.AddTimer(loop_.Now(), [this, alive, platformError, code] {
        if (!*alive) return;
        failureTimer_ = 0;
        // Cleared before the handler runs, so that it may call Open again.
        failurePending_ = false;
        RaiseError(eeConnect, platformError, code);
    });
}

void TcpClient::Close() {
    if (failureTimer_) loop_.CancelTimer(failureTimer_);
    failureTimer_ = 0;
    failurePending_ = false;
    // TcpSocket::Close raises nothing, so the event is raised here, and only for a connection that
    // was up.
    const bool wasConnected = socket_.Connected();
    socket_.Close();
    if (wasConnected && OnDisconnect) OnDisconnect(*this);
}

bool TcpClient::SendText(std::string_view text) {
    if (!socket_.Connected()) return false;
    return socket_.Send(text);
}

void TcpClient::RaiseError(TErrorEvent kind, int platformError, int winsockCode) {
    // The handler may zero this copy. A host that did not parse comes with platformError 0 and, if
    // not consumed, ends as "Socket error: Host not found (11001), on connect".
    int code = winsockCode;
    if (OnError) OnError(*this, kind, code);
    if (code == 0) return;
    std::string reason = platformError != 0 ? SocketErrorText(platformError) : std::string("Host not found");
    throw ESocketError("Socket error: " + reason + " (" + std::to_string(code) + "), on " + StepName(kind));
}
