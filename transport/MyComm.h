#pragma once
// The serial port component: owns one serial port, receives on a thread of its own and hands
// each received chunk to the UI thread, and sends through a second thread that drains two
// buffers, so that a caller of SendString never waits for the line.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "MyCommTypes.h"
#include "platform/loop/EventLoop.h"
#include "platform/serial/SerialDevice.h"

class TMyCommThread;
class TSendThread;

class TMyComm {
public:
    using DeviceFactory = std::function<std::unique_ptr<SerialDevice>()>;

    // Events are raised on the thread that runs loop.
    explicit TMyComm(EventLoop& loop);
    // Tests give the device that Open uses instead of the platform's own.
    TMyComm(EventLoop& loop, DeviceFactory deviceFactory);
    TMyComm(const TMyComm&) = delete;
    TMyComm& operator=(const TMyComm&) = delete;
    virtual ~TMyComm();

    // Opens MyCommName with the current settings and starts both threads; nothing if open.
    // Throws EMyCommError, and is closed again then.
    void Open();
    // Stops and joins both threads and releases the port; unsent data is dropped, and no event
    // of this component is raised afterwards. Nothing if closed.
    void Close();
    bool IsOpen() const { return device_ != nullptr; }

    // Queues the bytes and returns before they are on the line. More than QueueOut bytes
    // throw "送信データ長が長すぎます。" (also while closed); while the active buffer has no
    // room, waits with the event loop running. Once the send thread has ended on a line
    // failure, throws that failure's text instead of queuing bytes that would never go out.
    void SendString(const std::string& s);
    virtual void Write(const char* buffer, std::uint32_t count);
    // Reads count bytes from the line (used on the receive thread); fewer when the port closes.
    virtual std::uint32_t Read(char* buffer, std::uint32_t count);

    const std::string& MyCommName() const { return myCommName_; }
    void SetMyCommName(const std::string& name) { myCommName_ = name; }
    std::uint32_t BaudRate() const { return baudRate_; }
    void SetBaudRate(std::uint32_t value);
    TMyCommByteSize ByteSize() const { return byteSize_; }
    void SetByteSize(TMyCommByteSize value);
    TMyCommParity Parity() const { return parity_; }
    void SetParity(TMyCommParity value);
    TMyCommStopBits StopBits() const { return stopBits_; }
    void SetStopBits(TMyCommStopBits value);
    TMyCommFlowControls FlowControls() const { return TMyCommFlowControls::FromBits(flowControls_); }
    void SetFlowControls(TMyCommFlowControls value);
    std::uint32_t QueueIn() const { return queueIn_; }
    void SetQueueIn(std::uint32_t value) { queueIn_ = value; }
    std::uint32_t QueueOut() const { return queueOut_; }
    void SetQueueOut(std::uint32_t value) { queueOut_ = value; }
    std::uint16_t QueXonLim() const { return queXonLim_; }
    void SetQueXonLim(std::uint16_t value);
    std::uint16_t QueXoffLim() const { return queXoffLim_; }
    void SetQueXoffLim(std::uint16_t value);
    bool FlowBug() const { return flowBug_; }
    void SetFlowBug(bool value) { flowBug_ = value; }
    TMyCommEvents Events() const { return events_; }
    void SetEvents(TMyCommEvents value) { events_ = value; }

    // The receive handler slot: assigned and called like a plain handler, on the thread that
    // runs the loop. Each assignment also sets a flag that the receive thread reads at every
    // receive, so a handler assigned after Open gets the bytes from then on (with any that
    // waited in the driver's queue), and while there is none the bytes stay in that queue.
    class ReceiveHandler {
    public:
        ReceiveHandler() = default;
        ReceiveHandler(const ReceiveHandler& other) : ReceiveHandler() { *this = other.handler_; }
        ReceiveHandler& operator=(const ReceiveHandler& other) { return *this = other.handler_; }
        ReceiveHandler& operator=(TRxNotifyEvent handler) {
            handler_ = std::move(handler);
            assigned_.store(static_cast<bool>(handler_), std::memory_order_release);
            return *this;
        }
        explicit operator bool() const { return static_cast<bool>(handler_); }
        operator const TRxNotifyEvent&() const { return handler_; }
        void operator()(TMyComm& sender, const char* buffer, std::uint32_t size) const {
            handler_(sender, buffer, size);
        }
        // Safe to ask from the receive thread.
        bool Assigned() const { return assigned_.load(std::memory_order_acquire); }

    private:
        TRxNotifyEvent handler_;
        std::atomic<bool> assigned_{false};
    };

    ReceiveHandler OnMyCommReceive;
    // Whether OnMyCommTransmit has a handler is taken at Open: the send queue running empty
    // is watched only for a handler assigned then.
    TTxNotifyEvent OnMyCommTransmit;
    TMyCommNotifyEvent OnMyCommEvent;
    // The line is gone: the receive or the send thread has ended on a failure (a wait for line
    // events or a write failed; the other end of the line may have been unplugged), with the
    // system's text. Raised on the UI thread, once per thread that ends so. Without a handler
    // the failure is thrown there instead, to the application's error display.
    std::function<void(TMyComm& sender, const std::string& text)> OnMyCommLineError;

protected:
    // On the receive thread; each raises its event on the UI thread.
    virtual void DoMyCommReceive();
    virtual void DoMyCommTransmit();
    virtual void DoMyCommEvent(std::uint32_t events);

    // Writes the line settings to the open port; false when it is closed or refused them.
    bool ApplyCommState();

private:
    friend class TMyCommThread;
    friend class TSendThread;

    int ApplyCommStateCode();
    // On the receive thread: takes the bytes that wait without waiting for more, in chunks.
    void ReadWhatWaits();
    // Hands a received chunk to OnMyCommReceive on the UI thread; an empty one is dropped.
    void PostReceived(std::string chunk);
    // Runs fn on the UI thread unless the port has been closed by then.
    void PostToUi(std::function<void()> fn);
    // Shows an error of a thread with the application's error display: it is thrown on the UI
    // thread, where the loop hands it to its error handler. Dropped once the port is closed.
    void PostError(const std::string& text);
    // A thread is ending on a line failure: OnMyCommLineError, or PostError without a handler.
    void PostLineError(const std::string& text);
    void WakeUi();
    // Called by each thread as it ends.
    void ThreadFinished();
    void StopThreads();

    EventLoop& loop_;
    DeviceFactory deviceFactory_;

    std::string myCommName_ = "COM1";
    std::uint32_t baudRate_ = 9600;
    TMyCommByteSize byteSize_ = cbs8;
    TMyCommParity parity_ = cpNone;
    TMyCommStopBits stopBits_ = csb1;
    std::atomic<std::uint32_t> flowControls_{0};  // read by the send thread
    std::uint32_t queueIn_ = 4096;
    std::uint32_t queueOut_ = 4096;
    std::uint16_t queXonLim_ = 1024;
    std::uint16_t queXoffLim_ = 3072;
    std::atomic<bool> flowBug_{false};  // read by the send thread
    TMyCommEvents events_;

    std::unique_ptr<SerialDevice> device_;  // none while closed
    std::uint32_t receiveChunk_ = 4096;     // QueueIn at Open: the most that can wait
    std::uint32_t enabledMask_ = 0;
    std::atomic<bool> closing_{false};
    // One per opening; posted callbacks look at it before they touch the component.
    std::shared_ptr<bool> alive_;
    std::unique_ptr<TMyCommThread> receiveThread_;
    std::unique_ptr<TSendThread> sendThread_;
    std::mutex finishMutex_;
    std::condition_variable threadFinished_;
};
