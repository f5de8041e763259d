#pragma once
// Stand-ins for the windows around the console channel and the login: the install sequence
// that owns the buffers and flags (ChannelHost) and starts on a good login (LoginHost), the
// connection window's choice, and a login transcript for channel tests without the login window.

#include <functional>
#include <string>

#include "console/ChannelHost.h"
#include "console/ConnectionChoice.h"
#include "console/ConsoleChannel.h"
#include "console/LoginHost.h"

class StandInHost : public ChannelHost, public LoginHost {
public:
    int state = 0;
    bool flashQueryPending = false;
    bool transferring = false;
    bool verifying = false;
    bool awaitPrompt = false;
    bool disconnectExpected = false;
    bool sequenceEnded = false;
    std::string resultText, shLoad, replySnapshot, transcript, statusText;
    // Where the caret of StatusText stands after each append (always its end).
    std::size_t statusCaret = 0;

    int flashJudged = 0;
    std::string shLoadAtJudge;
    // What FlashInfoJudge does to ShLoad (the real one may empty it).
    std::function<void(std::string&)> judge;
    int timer2Starts = 0;
    int timersStopped = 0;
    int endedOnError = 0;
    std::string transcriptAtEnd;
    int statusShown = 0;
    int timer1Starts = 0;
    // Called when the status window would be shown and Timer1 started.
    std::function<void()> onShow;

    int InstState() const override { return state; }
    bool FlashQueryPending() const override { return flashQueryPending; }
    void SetFlashQueryPending(bool pending) override { flashQueryPending = pending; }
    bool Transferring() const override { return transferring; }
    bool Verifying() const override { return verifying; }
    bool AwaitPrompt() const override { return awaitPrompt; }
    void SetAwaitPrompt(bool await) override { awaitPrompt = await; }
    std::string& ResultText() override { return resultText; }
    std::string& ShLoad() override { return shLoad; }
    std::string& ReplySnapshot() override { return replySnapshot; }
    std::string& Transcript() override { return transcript; }
    void AppendStatusText(const std::string& text) override {
        statusText += text;
        statusCaret = statusText.size();
    }
    void FlashInfoJudge() override {
        ++flashJudged;
        shLoadAtJudge = shLoad;
        if (judge) judge(shLoad);
    }
    void StartTimer2() override { ++timer2Starts; }
    void StopAllTimers() override { ++timersStopped; }
    void EndOnChannelError() override {
        ++endedOnError;
        transcriptAtEnd = transcript;
    }
    bool DisconnectExpected() const override { return disconnectExpected; }
    bool SequenceEnded() const override { return sequenceEnded; }

    void ShowStatusDlg() override {
        ++statusShown;
        if (onShow) onShow();
    }
    void StartTimer1() override { ++timer1Starts; }
};

class StandInChoice : public ConnectionChoice {
public:
    int path = 0;
    std::string address = "127.0.0.1";
    int ControlPath() const override { return path; }
    std::string RouterAddress() const override { return address; }
};

class StandInLogin : public LoginCapture {
public:
    bool active = false;
    std::string state;
    int stopped = 0;
    int connectionLost = 0;
    bool LoginActive() const override { return active; }
    void AppendLoginState(const std::string& text) override { state += text; }
    void StopLogin() override {
        ++stopped;
        active = false;
    }
    void LoginConnectionLost() override { ++connectionLost; }
};
