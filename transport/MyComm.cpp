#include "MyComm.h"

#include <chrono>
#include <system_error>

#include "MyCommThread.h"
#include "SendThread.h"

namespace {
const char kTooLong[] = "送信データ長が長すぎます。";

// Read: return at once with what waits, else wait up to a second for the first byte.
constexpr std::uint32_t kReadIntervalNoLimit = 0xFFFFFFFF;
constexpr std::uint32_t kReadTotalConstant = 1000;
constexpr std::uint32_t kWriteTotalConstant = 1000;
}  // namespace

TMyComm::TMyComm(EventLoop& loop) : TMyComm(loop, CreateSerialDevice) {}

TMyComm::TMyComm(EventLoop& loop, DeviceFactory deviceFactory)
    : loop_(loop), deviceFactory_(std::move(deviceFactory)) {}

TMyComm::~TMyComm() { Close(); }

void TMyComm::Open() {
    if (device_) return;
    std::unique_ptr<SerialDevice> device = deviceFactory_();
    int e = device->Open(myCommName_);
    if (e == SerialDevice::kNotCharDevice) throw EMyCommError(myCommName_ + " is not Comm device.");
    if (e != 0) throw EMyCommError(SerialErrorText(e));
    device_ = std::move(device);

    auto fail = [this](int code) {
        device_->Close();
        device_.reset();
        throw EMyCommError(SerialErrorText(code));
    };

    enabledMask_ = EventsToMask(events_);
    std::uint32_t watched = enabledMask_ | EventMaskBit(evRxChar);
    if (OnMyCommTransmit) watched |= EventMaskBit(evTxEmpty);

    // The per-byte write allowance is one character time with 4 extra bits for start,
    // parity and two stop bits, rounded up to whole milliseconds.
    CommTimeouts timeouts;
    timeouts.ReadIntervalTimeout = kReadIntervalNoLimit;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = kReadTotalConstant;
    timeouts.WriteTotalTimeoutMultiplier = static_cast<std::uint32_t>(
        (std::uint64_t(byteSize_ + 8) * 1000 + baudRate_ - 1) / baudRate_);
    timeouts.WriteTotalTimeoutConstant = kWriteTotalConstant;

    if ((e = device_->SetCommMask(watched)) != 0) fail(e);
    if ((e = device_->SetupComm(queueIn_, queueOut_)) != 0) fail(e);
    if ((e = device_->Purge()) != 0) fail(e);
    if ((e = device_->SetTimeouts(timeouts)) != 0) fail(e);
    if ((e = ApplyCommStateCode()) != 0) fail(e);
    if ((e = device_->PrepareIo()) != 0) fail(e);

    closing_ = false;
    receiveChunk_ = queueIn_ > 0 ? queueIn_ : 1;
    alive_ = std::make_shared<bool>(true);
    receiveThread_ = std::make_unique<TMyCommThread>(*this, *device_);
    sendThread_ = std::make_unique<TSendThread>(*this, *device_, queueOut_);
    try {
        receiveThread_->Start();
        sendThread_->Start();
    } catch (const std::system_error& err) {
        StopThreads();
        throw EMyCommError(err.what());
    }
}

void TMyComm::Close() {
    if (!device_) return;
    StopThreads();
}

void TMyComm::StopThreads() {
    *alive_ = false;  // chunks still queued for the UI thread are dropped
    closing_ = true;
    receiveThread_->Terminate();
    sendThread_->Terminate();
    device_->SetCommMask(0);
    device_->Purge();
    sendThread_->Shutdown();
    {
        // A read or write that began right after the purge would wait out its time-out (up
        // to a minute for a large batch at a low speed): purge again until both have ended.
        // Likewise a wait for line events that began after the mask was cleared: a driver may
        // hold it until the mask is set again, and only setting it wakes such a wait.
        std::unique_lock<std::mutex> lock(finishMutex_);
        while (!threadFinished_.wait_for(lock, std::chrono::milliseconds(20), [this] {
            return receiveThread_->Finished() && sendThread_->Finished();
        })) {
            if (!receiveThread_->Finished()) device_->SetCommMask(0);
            device_->Purge();
        }
    }
    receiveThread_->WaitFor();
    sendThread_->WaitFor();
    receiveThread_.reset();
    sendThread_.reset();
    device_->Close();
    device_.reset();
}

void TMyComm::SendString(const std::string& s) { Write(s.data(), static_cast<std::uint32_t>(s.size())); }

void TMyComm::Write(const char* buffer, std::uint32_t count) {
    if (count > queueOut_) throw EMyCommError(kTooLong);
    if (!device_ || count == 0) return;
    // QueueOut may have grown since Open; what does not fit a buffer would wait forever.
    if (count > sendThread_->Capacity()) throw EMyCommError(kTooLong);

    const std::shared_ptr<bool> opening = alive_;
    for (;;) {
        if (sendThread_->Ended()) throw EMyCommError(sendThread_->Failure());
        if (sendThread_->TryQueue(buffer, count)) return;
        loop_.RunUntil([&] {
            return !*opening || loop_.Quitting() || sendThread_->Ended() || sendThread_->HasRoom(count);
        });
        // Closed (and perhaps opened again) by a handler meanwhile, or the program is ending.
        if (!*opening || loop_.Quitting()) return;
    }
}

std::uint32_t TMyComm::Read(char* buffer, std::uint32_t count) {
    SerialDevice* device = device_.get();
    if (!device) return 0;
    device->ClearError(nullptr, nullptr);  // line errors are dropped
    std::uint32_t total = 0;
    while (total < count && !closing_) {
        std::uint32_t done = 0;
        int e = device->Read(buffer + total, count - total, done);
        if (e == SerialDevice::kAborted) break;
        if (e != 0) throw EMyCommError(SerialErrorText(e));
        total += done;
    }
    return total;
}

void TMyComm::DoMyCommReceive() {
    if (closing_ || !device_) return;
    std::uint32_t waiting = 0;
    device_->ClearError(&waiting, nullptr);
    // The handler as it is now: one assigned after Open counts, and without one the bytes
    // stay in the driver's queue.
    if (OnMyCommReceive.Assigned()) {
        if (waiting > 0) {
            std::string chunk(waiting, '\0');
            chunk.resize(Read(chunk.data(), waiting));
            PostReceived(std::move(chunk));
        } else {
            // Received bytes were announced but the queue counts none, as some drivers (Wine's
            // among them) report right after the event: take what is there without waiting,
            // or those bytes would wait for the next event, which may never come.
            ReadWhatWaits();
        }
    }
    device_->ClearError(nullptr, nullptr);
}

void TMyComm::ReadWhatWaits() {
    // No more can wait than the driver's input queue holds; a full chunk may have more behind it.
    const std::uint32_t size = receiveChunk_;
    while (!closing_) {
        std::string chunk(size, '\0');
        std::uint32_t got = 0;
        int e = device_->ReadWaiting(chunk.data(), size, got);
        if (e == SerialDevice::kAborted) return;
        if (e != 0) throw EMyCommError(SerialErrorText(e));
        chunk.resize(got);
        PostReceived(std::move(chunk));
        if (got < size) return;
    }
}

void TMyComm::PostReceived(std::string chunk) {
    if (chunk.empty()) return;
    // The string's own terminating zero follows the bytes, so the handler gets a
    // zero-terminated copy.
    PostToUi([this, chunk = std::move(chunk)] {
        if (OnMyCommReceive) OnMyCommReceive(*this, chunk.c_str(), static_cast<std::uint32_t>(chunk.size()));
    });
}

void TMyComm::DoMyCommTransmit() {
    if (closing_ || !device_) return;
    PostToUi([this] {
        if (OnMyCommTransmit) OnMyCommTransmit(*this);
    });
}

void TMyComm::DoMyCommEvent(std::uint32_t events) {
    if (closing_ || !device_) return;
    const std::uint32_t mask = events & enabledMask_;
    PostToUi([this, mask] {
        if (OnMyCommEvent) OnMyCommEvent(*this, mask);
    });
}

void TMyComm::PostToUi(std::function<void()> fn) {
    std::shared_ptr<bool> alive = alive_;
    loop_.Post([alive, fn = std::move(fn)] {
        if (*alive) fn();
    });
}

void TMyComm::PostError(const std::string& text) {
    PostToUi([text] { throw EMyCommError(text); });
}

void TMyComm::PostLineError(const std::string& text) {
    PostToUi([this, text] {
        if (!OnMyCommLineError) throw EMyCommError(text);
        OnMyCommLineError(*this, text);
    });
}

void TMyComm::ThreadFinished() {
    std::lock_guard<std::mutex> lock(finishMutex_);
    threadFinished_.notify_all();
}

void TMyComm::WakeUi() {
    loop_.Post([] {});
}

bool TMyComm::ApplyCommState() { return device_ && ApplyCommStateCode() == 0; }

int TMyComm::ApplyCommStateCode() {
    CommState state;
    if (int e = device_->GetState(state)) return e;
    state.BaudRate = baudRate_;
    state.ByteSize = static_cast<std::uint8_t>(byteSize_ + 4);
    state.Parity = parity_;
    state.StopBits = stopBits_;
    // The sender is released once the input queue has drained to XonLim, and held once
    // QueXoffLim bytes wait, that is when less than QueueIn - QueXoffLim bytes are free.
    state.XonLim = queXonLim_;
    state.XoffLim = static_cast<std::uint16_t>(queueIn_ - queXoffLim_);
    state.XonChar = 0x11;
    state.XoffChar = 0x13;

    const TMyCommFlowControls flow = FlowControls();
    std::uint32_t flags = state.Flags;
    flags &= ~(commflag::OutxCtsFlow | commflag::OutxDsrFlow | commflag::DtrControlMask | commflag::OutX |
               commflag::InX | commflag::RtsControlMask);
    flags |= commflag::Binary | commflag::Parity;
    if (flow.Contains(cfXonXoff)) flags |= commflag::OutX | commflag::InX;
    flags |= flow.Contains(cfDtrDsr) ? commflag::OutxDsrFlow | commflag::DtrHandshake : commflag::DtrEnable;
    flags |= flow.Contains(cfRtsCts) ? commflag::OutxCtsFlow | commflag::RtsHandshake : commflag::RtsEnable;
    state.Flags = flags;
    return device_->SetState(state);
}

void TMyComm::SetBaudRate(std::uint32_t value) {
    if (value == 0) throw EMyCommError("Invalid BaudRate");
    if (value == baudRate_) return;
    baudRate_ = value;
    ApplyCommState();
}

void TMyComm::SetByteSize(TMyCommByteSize value) {
    if (value == byteSize_) return;
    byteSize_ = value;
    ApplyCommState();
}

void TMyComm::SetParity(TMyCommParity value) {
    if (value == parity_) return;
    parity_ = value;
    ApplyCommState();
}

void TMyComm::SetStopBits(TMyCommStopBits value) {
    if (value == stopBits_) return;
    stopBits_ = value;
    ApplyCommState();
}

void TMyComm::SetFlowControls(TMyCommFlowControls value) {
    if (value == FlowControls()) return;
    flowControls_ = value.Bits();
    ApplyCommState();
}

void TMyComm::SetQueXonLim(std::uint16_t value) {
    if (value == queXonLim_) return;
    queXonLim_ = value;
    ApplyCommState();
}

void TMyComm::SetQueXoffLim(std::uint16_t value) {
    if (value == queXoffLim_) return;
    queXoffLim_ = value;
    ApplyCommState();
}
