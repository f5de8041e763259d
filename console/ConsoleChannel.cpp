#include "console/ConsoleChannel.h"

#include "console/ReplyRule.h"

#include "platform/text/Text.h"

using text::Copy;
using text::LastDelimiter;
using text::Length;
using text::Pos;

namespace {
const char kCrLf[] = "\r\n";

// Zero bytes carry no text and are left out, wherever they stand in a chunk. A telnet router
// sends a line end that is a bare CR as CR NUL; a serial console may pad its line ends with
// them (fill characters). The text after one in the same chunk is the router's as much as the
// text before it: cutting the chunk there would lose the start of the next line (the
// "Filename" heading of a listing, the prompt) wherever the chunk happened to end.
std::string WithoutZeroBytes(std::string text) {
    std::erase(text, '\0');
    return text;
}

const char* EventLine(TErrorEvent kind) {
    switch (kind) {
        case eeGeneral: return "## ErrorEvent = eeGeneral";
        case eeSend: return "## ErrorEvent = eeSend";
        case eeReceive: return "## ErrorEvent = eeReceive";
        case eeConnect: return "## ErrorEvent = eeConnect";
        case eeDisconnect: return "## ErrorEvent = eeDisconnect";
        case eeAccept: return "## ErrorEvent = eeAccept";
    }
    return nullptr;
}
}  // namespace

ConsoleChannel::ConsoleChannel(EventLoop& loop, Dialogs& dialogs)
    : TelnetClient(loop), MyComm(loop), dialogs_(dialogs) {
    TelnetClient.OnRead = [this](TcpClient& s) { TelnetClientRead(s); };
    TelnetClient.OnConnect = [this](TcpClient& s) { TelnetClientConnect(s); };
    TelnetClient.OnDisconnect = [this](TcpClient& s) { TelnetClientDisconnect(s); };
    TelnetClient.OnError = [this](TcpClient& s, TErrorEvent e, int& code) { TelnetClientError(s, e, code); };

    MyComm.SetMyCommName("COM1");
    MyComm.SetFlowControls(TMyCommFlowControls{});
    MyComm.SetQueueIn(6144);
    MyComm.SetQueueOut(4096);
    MyComm.SetQueXoffLim(4096);
    // Assigned before any opening: the port reads received bytes only for a handler it has
    // at Open.
    MyComm.OnMyCommReceive = [this](TMyComm& s, const char* b, std::uint32_t n) { MyCommReceive(s, b, n); };
    MyComm.OnMyCommEvent = [this](TMyComm& s, std::uint32_t mask) { MyCommEvent(s, mask); };
    MyComm.OnMyCommLineError = [this](TMyComm& s, const std::string& t) { MyCommLineError(s, t); };
}

ConsoleChannel::~ConsoleChannel() {
    // No handler of this channel may run while its members go.
    TelnetClient.OnDisconnect = nullptr;
    MyComm.Close();
}

void ConsoleChannel::OpenTelnet(const std::string& address) {
    TelnetClient.SetAddress(address);
    inUse_ = true;
    if (!telnetConnected_) {
        lineEnds_.Reset();
        telnet_.Reset();
        TelnetClient.Open();
    }
}

void ConsoleChannel::OpenSerial() {
    MyComm.Open();
    lineEnds_.Reset();
    serialOpen_ = true;
    inUse_ = true;
}

void ConsoleChannel::SendToDevice(const std::string& text) {
    const int path = choice_ ? choice_->ControlPath() : 0;
    if (path != 0) {
        MyComm.SendString(text);
    } else {
        TelnetClient.SendText(text);
    }
}

void ConsoleChannel::CloseDeviceChannel() {
    inUse_ = false;
    // The socket is closed when it is connected or still connecting; closing a connected
    // socket raises the disconnect event, which clears TelnetConnected.
    if (telnetConnected_ || TelnetClient.Active()) TelnetClient.Close();
    if (serialOpen_) {
        MyComm.Close();
        serialOpen_ = false;
    }
}

void ConsoleChannel::RouteReceivedText(const std::string& r) { RouteReceivedText(r, r); }

void ConsoleChannel::RouteReceivedText(const std::string& r, const std::string& forTranscript) {
    if (!host_) {
        // Before the status window exists nothing can have opened the channel; only the
        // login's transcript could take the text.
        if (login_ && login_->LoginActive()) login_->AppendLoginState(r);
        return;
    }
    host_->Transcript() += forTranscript;
    using namespace RoutedState;
    if (login_ && login_->LoginActive()) {
        login_->AppendLoginState(r);
        return;
    }
    if (host_->SequenceEnded()) return;
    host_->ReplyReceived(r);
    if (host_->FlashQueryPending()) {
        host_->ShLoad() += r;
        host_->ReplySnapshot() = host_->ShLoad();
        FlashInfoEndCheck();
        return;
    }
    if (host_->Transferring()) {
        host_->AppendStatusText(r);
        host_->ResultText() += r;
        host_->ReplySnapshot() = host_->ResultText();
        return;
    }
    const int state = host_->InstState();
    if (state == stTransfer || host_->Verifying()) {
        host_->ShLoad() += r;
        host_->ReplySnapshot() = host_->ShLoad();
        host_->ResultText() += r;
        return;
    }
    if (state == stSecurityCheck || state == stSystemCheck || state == stListFiles) {
        host_->ResultText() += r;
        host_->ReplySnapshot() = host_->ResultText();
        return;
    }
    if (state == stVerifyInstall || state == stFileCheck) {
        host_->ShLoad() += r;
        PromptCheck();
        return;
    }
    host_->AppendStatusText(r);
    host_->ResultText() += r;
}

void ConsoleChannel::FlashInfoEndCheck() {
    const std::string& shLoad = host_->ShLoad();
    if (!ReplyRule::FlashInfoWhole(shLoad)) return;
    if (Pos(kCompactionDone, shLoad) != 0) {
        static const char kCompleted[] = "completed.";
        const std::string piece = Copy(shLoad, 1, Pos(kCompleted, shLoad) + Length(kCompleted) - 1);
        const std::string line = Copy(piece, LastDelimiter("\r\n", piece) + 1, Length(piece));
        host_->AppendStatusText(kCrLf + line + kCrLf);
    }
    host_->SetFlashQueryPending(false);
    host_->FlashInfoJudge();
    // The judgement may have emptied or rewritten ShLoad: look at it afresh. Whatever the
    // router printed after its prompt (more than the prompt's blank and a letter) is shown.
    const std::string after = host_->ShLoad();
    const int prompt = LastDelimiter(">", after);
    if (prompt != 0 && Length(after) - prompt > 2) host_->AppendStatusText(Copy(after, prompt + 1, Length(after)));
}

void ConsoleChannel::PromptCheck() {
    if (host_->AwaitPrompt() && ReplyRule::PromptMark(host_->ShLoad())) {
        host_->SetAwaitPrompt(false);
        host_->StartTimer2();
    }
}

// Telnet sequences leave the text (the router's prompt must be the last thing a reader sees)
// but stay in the transcript, where they came; every option the router asks for is refused.
void ConsoleChannel::TelnetClientRead(TcpClient& Sender) {
    const TelnetReceiver::Received in = telnet_.Take(Sender.ReceiveText());
    std::string text, transcript;
    for (const TelnetReceiver::Piece& piece : in.pieces) {
        if (piece.telnet) {
            transcript += piece.bytes;
            continue;
        }
        const std::string t = lineEnds_.Next(WithoutZeroBytes(piece.bytes));
        text += t;
        transcript += t;
    }
    if (!in.answer.empty() && Sender.Connected()) Sender.SendText(in.answer);
    RouteReceivedText(text, transcript);
}

void ConsoleChannel::MyCommReceive(TMyComm& Sender, const char* Buffer, std::uint32_t Size) {
    RouteReceivedText(lineEnds_.Next(WithoutZeroBytes(std::string(Buffer, Size))));
}

void ConsoleChannel::TelnetClientConnect(TcpClient& Sender) { telnetConnected_ = true; }

void ConsoleChannel::TelnetClientDisconnect(TcpClient& Sender) {
    telnetConnected_ = false;
    ConnectionLost(std::string(kCrLf) + "##===== Connection Lost =====" + kCrLf +
                   "## The device closed the telnet connection." + kCrLf + EventLine(eeDisconnect) + kCrLf +
                   "##=========================" + kCrLf);
}

void ConsoleChannel::MyCommLineError(TMyComm& Sender, const std::string& text) {
    ConnectionLost(std::string(kCrLf) + "##===== Connection Lost =====" + kCrLf + "## Serial line: " + text + kCrLf +
                   "##=========================" + kCrLf);
}

void ConsoleChannel::ConnectionLost(const std::string& report) {
    if (!inUse_ || !host_ || host_->DisconnectExpected()) return;
    if (login_ && login_->LoginActive()) {
        // A router that refuses the session or locks the account may hang up as it says so:
        // that is the login's to judge, and the operator goes back to try again. The run only
        // begins once the login has succeeded.
        inUse_ = false;
        host_->Transcript() += report;
        login_->LoginConnectionLost();
        return;
    }
    FailRun(kCancelledText, report);
}

std::string ConsoleChannel::SocketErrorReport(TErrorEvent ErrorEvent, int ErrorCode) {
    std::string report = std::string(kCrLf) + "##===== WinSock Error =====" + kCrLf + "## ErrorCode  = " +
                         std::to_string(ErrorCode) + kCrLf;
    if (const char* line = EventLine(ErrorEvent)) report += std::string(line) + kCrLf;
    report += std::string("##=========================") + kCrLf;
    return report;
}

void ConsoleChannel::TelnetClientError(TcpClient& Sender, TErrorEvent ErrorEvent, int& ErrorCode) {
    // The client has closed its socket with the error: no disconnect event follows, and a
    // flag left set would keep the next opening from connecting.
    telnetConnected_ = Sender.Connected();
    // A connect that timed out is left to the login, which then finds nothing received.
    if (ErrorCode == wsa::kTimedOut && ErrorEvent == eeConnect) {
        ErrorCode = 0;
        return;
    }
    const int code = ErrorCode;
    ErrorCode = 0;
    const bool cancelled = code == wsa::kNetReset || code == wsa::kConnAborted || code == wsa::kConnReset;
    FailRun(cancelled ? kCancelledText : kNoConnectionText, SocketErrorReport(ErrorEvent, code));
}

void ConsoleChannel::FailRun(const char* text, const std::string& report) {
    // Whatever else the other side does now belongs to this ending.
    inUse_ = false;
    if (login_) login_->StopLogin();
    if (host_) host_->StopAllTimers();
    dialogs_.Error(kErrorCaption, text);
    if (host_) {
        host_->Transcript() += report;
        host_->EndOnChannelError();
    }
}
