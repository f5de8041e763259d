#pragma once
// The console channel: the only path between the program and the router's command line, over
// the telnet connection or the serial port. It sends command texts unchanged, makes the line
// ends of every received chunk uniform, appends the chunk to the run's transcript and to the
// buffer the login or the install sequence reads at that moment, hands control back for a
// complete "sh flash" reply and for the prompt after "sh inst" / "sh ffile check", refuses every
// telnet option the router asks for (keeping the option bytes out of the text), and turns
// socket errors and a connection lost under the install into the run's failure ending.
//
// The program creates it once and hands it to the login window, the status window (which
// becomes its host) and the serial settings window (which sets MyComm's line settings).

#include <cstdint>
#include <string>

#include "console/ChannelHost.h"
#include "console/ConnectionChoice.h"
#include "console/ReceivedLineEnds.h"
#include "platform/net/TcpClient.h"
#include "platform/ui/Dialogs.h"
#include "transport/MyComm.h"
#include "transport/TelnetReceiver.h"

// What the channel needs from the login window while the login exchange runs.
class LoginCapture {
public:
    virtual ~LoginCapture() = default;
    // While true every received chunk goes to the login's transcript and nowhere else.
    virtual bool LoginActive() const = 0;
    virtual void AppendLoginState(const std::string& text) = 0;
    // The channel is ending the run (socket error): the exchange stops where it stands, so
    // that it does not judge and report on a connection that is gone.
    virtual void StopLogin() = 0;
    // The router hung up, or the serial line died, during the exchange. The run has not begun,
    // so nothing ends it: nothing more can be typed or will come, and the login judges what it
    // got.
    virtual void LoginConnectionLost() {}
};

class ConsoleChannel {
public:
    static constexpr const char* kErrorCaption = "通信エラー";
    // Codes 10052, 10053, 10054 and a connection lost under the run.
    static constexpr const char* kCancelledText =
        "対象機器との接続がキャンセルされました。\r\nケーブルが抜けていないかなどをお確かめの上、\r\n再度実行して下さい。";
    static constexpr const char* kNoConnectionText = "対象機器に接続できませんでした。\r\n再度実行して下さい。";
    // The separator line that ends a "sh flash" reply, and the phrase copied to the status log.
    static constexpr const char* kCompactionDone = "Flash compaction successfully completed.";

    ConsoleChannel(EventLoop& loop, Dialogs& dialogs);
    ConsoleChannel(const ConsoleChannel&) = delete;
    ConsoleChannel& operator=(const ConsoleChannel&) = delete;
    ~ConsoleChannel();

    // The telnet connection (port 23 unless a lab setting says otherwise) and the serial port
    // ("COM1", no flow control, QueueIn 6144, QueueOut 4096, QueXoffLim 4096 at start).
    TcpClient TelnetClient;
    TMyComm MyComm;

    // Wiring; the status window, the connection window and the login window are created
    // after the channel.
    void SetHost(ChannelHost* host) { host_ = host; }
    ChannelHost* Host() const { return host_; }
    void SetConnectionChoice(const ConnectionChoice* choice) { choice_ = choice; }
    void SetLoginCapture(LoginCapture* login) { login_ = login; }

    // Set by the connect event, cleared by the disconnect event (also when the program closes).
    bool TelnetConnected() const { return telnetConnected_; }
    // Set once the login has opened the port; cleared whenever the program closes it.
    bool SerialOpen() const { return serialOpen_; }

    // Opening, for the login. Over IP: the address as typed, and the socket opened unless
    // already connected; the connect event completes it. Over the serial port: MyComm.Open
    // (throws EMyCommError), then SerialOpen.
    void OpenTelnet(const std::string& address);
    void OpenSerial();

    // Writes text unchanged to the path the connection window names at this moment. Never
    // waits for an answer. The serial port may refuse a text (EMyCommError).
    void SendToDevice(const std::string& text);
    // Closes the socket when connected and the port when open. A close on purpose is silent.
    void CloseDeviceChannel();

    // Routes one received chunk, its line ends already made uniform. The transcript may be
    // given the chunk as it came (with the telnet sequences the text goes without).
    void RouteReceivedText(const std::string& r);
    void RouteReceivedText(const std::string& r, const std::string& forTranscript);

    // The components' handlers.
    void TelnetClientRead(TcpClient& Sender);
    void TelnetClientConnect(TcpClient& Sender);
    void TelnetClientDisconnect(TcpClient& Sender);
    void TelnetClientError(TcpClient& Sender, TErrorEvent ErrorEvent, int& ErrorCode);
    void MyCommReceive(TMyComm& Sender, const char* Buffer, std::uint32_t Size);
    void MyCommEvent(TMyComm& Sender, std::uint32_t EventMask) {}
    void MyCommLineError(TMyComm& Sender, const std::string& text);

    // The report a socket error adds to the transcript.
    static std::string SocketErrorReport(TErrorEvent ErrorEvent, int ErrorCode);

private:
    void FlashInfoEndCheck();
    void PromptCheck();
    // The other side ended the connection; a failure unless the channel is not in use, the
    // host expects it, or the login exchange is running (the login judges it then).
    void ConnectionLost(const std::string& report);
    // Stops the run, shows the box, reports, and ends the run as a failure.
    void FailRun(const char* text, const std::string& report);

    Dialogs& dialogs_;
    ChannelHost* host_ = nullptr;
    const ConnectionChoice* choice_ = nullptr;
    LoginCapture* login_ = nullptr;
    bool telnetConnected_ = false;
    bool serialOpen_ = false;
    // Line ends of the received stream; what a chunk leaves open carries over to the next.
    ReceivedLineEnds lineEnds_;
    TelnetReceiver telnet_;
    // From an opening by the login until the channel is closed on purpose or has failed.
    bool inUse_ = false;
};
