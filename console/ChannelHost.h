#pragma once
// What the console channel needs from the install sequence that owns the reply buffers: the
// routing flags and state, the buffers themselves, the two hand-backs (a complete "sh flash"
// reply, the prompt after "sh inst" / "sh ffile check") and the failure ending taken on a
// socket error or a lost connection. The status window implements it; this layer cannot see
// that one.

#include <string>

// The install states the channel routes by; the sequence's own state codes are these numbers.
namespace RoutedState {
constexpr int stSecurityCheck = 0;
constexpr int stSystemCheck = 1;
constexpr int stTransfer = 3;
constexpr int stVerifyInstall = 9;
constexpr int stFileCheck = 11;
constexpr int stListFiles = 99;
}  // namespace RoutedState

class ChannelHost {
public:
    virtual ~ChannelHost() = default;

    // Routing flags and the current state (InstState).
    virtual int InstState() const = 0;
    virtual bool FlashQueryPending() const = 0;
    virtual void SetFlashQueryPending(bool pending) = 0;
    virtual bool Transferring() const = 0;
    virtual bool Verifying() const = 0;
    virtual bool AwaitPrompt() const = 0;
    virtual void SetAwaitPrompt(bool await) = 0;

    // The buffers the channel appends to. ReplySnapshot and Transcript are the run's own.
    virtual std::string& ResultText() = 0;
    virtual std::string& ShLoad() = 0;
    virtual std::string& ReplySnapshot() = 0;
    virtual std::string& Transcript() = 0;
    // Appends to the visible StatusText and puts its caret after the last character.
    virtual void AppendStatusText(const std::string& text) = 0;

    // Text from the router has arrived (outside the login exchange), before it is placed.
    virtual void ReplyReceived(const std::string& text) {}
    // True once the run has ended: the router's words then go to the transcript alone, and no
    // buffer or window of the sequence changes any more.
    virtual bool SequenceEnded() const { return false; }

    // A complete "sh flash" reply is in ShLoad (FlashQueryPending already cleared).
    virtual void FlashInfoJudge() = 0;
    // The prompt after "sh inst" or "sh ffile check" arrived: start the step engine.
    virtual void StartTimer2() = 0;

    // Socket error path: every timer of the status window stops ...
    virtual void StopAllTimers() = 0;
    // ... and, once the box is answered, the run ends as a failure: exit button enabled,
    // default cursor, ErrorExit set, the status window closed (even when not yet shown).
    virtual void EndOnChannelError() = 0;

    // Whether the router may end the connection (or the serial line may go) now without that
    // being a failure: true from the moment the restart command has been sent (the router
    // drops the connection as it restarts) and once the run has ended (success, refusal or
    // failure). At any other time from the login's opening of the channel to its closing on
    // purpose, a connection ended by the other side ends the run like socket error 10054.
    virtual bool DisconnectExpected() const = 0;
};
