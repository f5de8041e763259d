#include "TFTPTransfer.h"

#include <algorithm>
#include <cstring>

#include "TFTPRequestName.h"

namespace {
enum : std::uint16_t { opRRQ = 1, opWRQ = 2, opDATA = 3, opACK = 4, opERROR = 5 };

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    p[1] = static_cast<std::uint8_t>(v & 0xFF);
}

const char* const kFileNotFound = "File not found";
const char* const kAccessViolation = "File access violation";
const char* const kUnknownError = "Unknown error";
const char* const kIllegalBlock = "Illeagal BlockNumber";
const char* const kReadError = "File read error";
}  // namespace

TFTPTransfer::TFTPTransfer(EventLoop& loop, TFTPDatagramOut& out)
    : loop_(loop), out_(out), readAhead_(std::make_unique<std::uint8_t[]>(ReadAheadSize)) {}

TFTPTransfer::~TFTPTransfer() {
    CancelTick();
    file_.Close();
}

void TFTPTransfer::Abandon() {
    EndTransfer();
    ++serial_;
}

void TFTPTransfer::HandleOversized(const SocketAddress& from, int error) {
    // A datagram too long for any TFTP packet ends nothing when a stranger sent it.
    if (Stranger(from)) return;
    RaiseError(error, "Receive Error : " + std::to_string(error));
}

void TFTPTransfer::EndTransfer() {
    state_ = tsIdle;
    StopWait();
    CancelTick();
    tickCount_ = 0;
    file_.Close();
}

void TFTPTransfer::StartWait() {
    waitStart_ = loop_.Now();
    tickCount_ = 0;
    waiting_ = true;
    // A tick due earlier than a second from now finds the wait younger than a second and is
    // set again then; only a missing tick, or one due too late, is set now.
    const std::int64_t due = waitStart_ + 1000;
    if (tickTimer_ == 0 || tickDue_ > due) ArmTick(due);
}

void TFTPTransfer::ArmTick(std::int64_t due) {
    CancelTick();
    tickDue_ = due;
    tickTimer_ = loop_.AddTimer(due, [this] { WaitTick(); });
}

void TFTPTransfer::CancelTick() {
    if (tickTimer_ != 0) loop_.CancelTimer(tickTimer_);
    tickTimer_ = 0;
}

void TFTPTransfer::WaitTick() {
    tickTimer_ = 0;
    if (!waiting_) return;
    const std::int64_t due = waitStart_ + 1000 * (static_cast<std::int64_t>(tickCount_) + 1);
    if (loop_.Now() < due) {
        ArmTick(due);
        return;
    }
    // The next second is set before the tick is handled, as a timer's next period is: a
    // handler that runs the loop (a message box) keeps the wait ticking.
    ArmTick(due + 1000);
    TimerTick();
}

void TFTPTransfer::RaiseError(int code, const std::string& text) {
    if (OnError) OnError(code, text);
}

bool TFTPTransfer::Stranger(const SocketAddress& from) const {
    if (state_ != tsIdle) return from != peer_;
    return clientAddress_ != 0 && from.ip != clientAddress_;
}

void TFTPTransfer::HandleDatagram(const std::uint8_t* data, std::size_t len, const SocketAddress& from) {
    // Once a transfer runs, its client alone is heard.
    if (state_ != tsIdle && from != peer_) return;
    if (len < 2) return;
    // While idle anyone may ask for a file, but only the expected client may report an error.
    if (Get16(data) == opERROR && Stranger(from)) return;
    switch (Get16(data)) {
        case opRRQ:
            if (state_ == tsIdle) HandleReadRequest(data, len, from);
            break;
        case opACK:
            // An ACK without its block number is no ACK; the wait goes on.
            if (state_ == tsWaitAck && len >= 4) HandleAck(data, len);
            break;
        case opERROR:
            if (len >= 4) HandleError(data, len);
            break;
        default:
            // Write requests and anything unknown get no reply at all.
            break;
    }
}

void TFTPTransfer::HandleReadRequest(const std::uint8_t* data, std::size_t len, const SocketAddress& from) {
    // The name runs up to the first zero byte or the end. The mode after it is not looked
    // at: the file goes out byte for byte, whatever mode and options were asked for.
    const char* name = reinterpret_cast<const char*>(data + 2);
    const void* zero = std::memchr(name, 0, len - 2);
    const std::size_t nameLen =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - name) : len - 2;

    auto refuse = [&](int code, const char* text) {
        SendError(code, text, from);
        if (OnRefused) OnRefused(from, std::string(name, nameLen), code, text);
    };
    std::string relative;
    switch (ResolveRequestName(rootPath_, std::string_view(name, nameLen), relative)) {
        case RequestName::Refused:
            refuse(2, kAccessViolation);
            return;
        case RequestName::NotFound:
            refuse(1, kFileNotFound);
            return;
        case RequestName::Ok:
            break;
    }
    // A link on the way is refused by the open: the name alone cannot tell where it leads.
    if (!file_.OpenBeneath(rootPath_, relative)) {
        switch (file_.Failure()) {
            case FileOpenFailure::NotFound:
                refuse(1, kFileNotFound);
                break;
            case FileOpenFailure::AccessDenied:
            case FileOpenFailure::InUse:
            case FileOpenFailure::NotAFile:
            case FileOpenFailure::Outside:
                refuse(2, kAccessViolation);
                break;
            default:
                refuse(0, kUnknownError);
                break;
        }
        return;
    }
    peer_ = from;
    lastBlock_ = false;
    aheadPos_ = aheadLen_ = 0;
    aheadEnd_ = false;
    blockCounter_ = 0;
    total_ = 0;
    lastBytes_ = 0;
    state_ = tsSendNext;
    const std::uint64_t serial = ++serial_;
    if (OnTransferStart) OnTransferStart();
    if (serial != serial_) return;
    SendBlock();
}

void TFTPTransfer::SendBlock() {
    if (state_ == tsSendNext) {
        retryCount_ = 0;
        ++blockCounter_;
        const long n = ReadBlock();
        if (n < 0) {
            // The client learns it by an ERROR packet, the program by OnError.
            const int err = file_.Error();
            EndTransfer();
            const std::uint64_t serial = ++serial_;
            SendError(0, kReadError, peer_);
            RaiseError(0, "Read Error : " + std::to_string(err));
            if (serial == serial_ && OnTransferFinish) OnTransferFinish();
            return;
        }
        lastBytes_ = static_cast<std::size_t>(n);
        total_ += static_cast<std::uint32_t>(n);
        const std::uint64_t serial = serial_;
        if (OnProgress) OnProgress(total_);
        if (serial != serial_) return;
        if (lastBytes_ < BlockSize) lastBlock_ = true;
        Put16(sendBuffer_, opDATA);
        Put16(sendBuffer_ + 2, blockCounter_ & 0xFFFF);
    }
    // A lost or failed send is made good by the wait and its resends.
    out_.SendDatagram(sendBuffer_, 4 + lastBytes_, peer_);
    StartWait();
    state_ = tsWaitAck;
    if (lastBlock_) file_.Close();
}

long TFTPTransfer::ReadBlock() {
    // The read-ahead holds whole blocks, so a block never spans two reads but at the end.
    std::size_t got = 0;
    while (got < BlockSize) {
        if (aheadPos_ == aheadLen_) {
            if (aheadEnd_) break;
            // A read error ends the transfer at the first block of the piece that failed.
            const long n = file_.Read(readAhead_.get(), ReadAheadSize);
            if (n < 0) return -1;
            aheadPos_ = 0;
            aheadLen_ = static_cast<std::size_t>(n);
            aheadEnd_ = aheadLen_ < ReadAheadSize;
            if (aheadLen_ == 0) break;
        }
        const std::size_t n = std::min(BlockSize - got, aheadLen_ - aheadPos_);
        std::memcpy(sendBuffer_ + 4 + got, readAhead_.get() + aheadPos_, n);
        aheadPos_ += n;
        got += n;
    }
    return static_cast<long>(got);
}

void TFTPTransfer::HandleAck(const std::uint8_t* data, std::size_t) {
    StopWait();
    tickCount_ = 0;
    // Block numbers are 16 bits and roll over from 65,535 to 0, as common clients expect: a
    // file of more than 65,535 blocks goes out whole, and the comparisons are made on the
    // 16 bits the client sees.
    const std::uint16_t block = Get16(data + 2);
    const auto current = static_cast<std::uint16_t>(blockCounter_ & 0xFFFF);
    if (block == current) {
        if (lastBlock_) {
            state_ = tsIdle;
            CancelTick();
            ++serial_;
            if (OnTransferFinish) OnTransferFinish();
        } else {
            state_ = tsSendNext;
            SendBlock();
        }
    } else if (block == static_cast<std::uint16_t>(current - 1)) {
        // The client missed the current block: send it again now, not counted as a retry.
        state_ = tsResend;
        SendBlock();
    } else {
        // The transfer is settled before the event, so that a handler sees it ended.
        EndTransfer();
        ++serial_;
        SendError(0, kIllegalBlock, peer_);
        if (OnTransferFinish) OnTransferFinish();
    }
}

void TFTPTransfer::HandleError(const std::uint8_t* data, std::size_t len) {
    const int code = Get16(data + 2);
    const char* text = reinterpret_cast<const char*>(data + 4);
    const void* zero = std::memchr(text, 0, len - 4);
    const std::size_t textLen =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : len - 4;

    // End the transfer before telling anyone: a handler that opens a message box runs the
    // loop, and the wait timer must not resend meanwhile.
    const bool running = state_ != tsIdle;
    EndTransfer();
    const std::uint64_t serial = ++serial_;
    RaiseError(0, "File transfer failed with TFTP error " + std::to_string(code) + ", " +
                      std::string(text, textLen) + ".");
    // A handler that stopped the server has ended the transfer its own way.
    if (running && serial == serial_ && OnTransferFinish) OnTransferFinish();
}

void TFTPTransfer::TimerTick() {
    if (state_ != tsWaitAck) {
        StopWait();
        return;
    }
    if (++tickCount_ < maxTimeout_) return;
    if (retryCount_ < maxRetry_) {
        ++retryCount_;
        const std::uint64_t serial = serial_;
        if (OnRetry) OnRetry(retryCount_);
        if (serial != serial_) return;
        state_ = tsResend;
        SendBlock();
        return;
    }
    // Given up silently: the client gets no ERROR packet.
    EndTransfer();
    ++serial_;
    if (OnTimeout) OnTimeout();
    // The transfer had ended before OnTimeout, so its end is reported even when that
    // handler stopped the server.
    if (OnTransferFinish) OnTransferFinish();
}

void TFTPTransfer::SendError(int code, const char* text, const SocketAddress& to) {
    const std::size_t textLen = std::strlen(text);
    Put16(errorBuffer_, opERROR);
    Put16(errorBuffer_ + 2, static_cast<std::uint32_t>(code));
    std::memcpy(errorBuffer_ + 4, text, textLen);
    errorBuffer_[4 + textLen] = 0;
    out_.SendDatagram(errorBuffer_, textLen + 5, to);
}
