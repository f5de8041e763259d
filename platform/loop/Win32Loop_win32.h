#pragma once
// The event loop of the Windows program, over the thread's window message queue: one window
// timer for the earliest due timer, WSAAsyncSelect for socket readiness and a message to a
// hidden message-only window for posts. Everything arrives as a message of that window, so
// timers, received text and posts go on inside every modal loop that dispatches the thread's
// messages: the loop's own nested runs, and the system's message boxes and file dialog.
//
// Readiness is level-triggered as with poll: the window message only says that a socket may
// have changed; the loop asks the socket itself before it calls the handler, and asks again
// after it, so a handler that leaves data unread is called again. Only one watch per socket.

#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/loop/EventLoop.h"

struct HWND__;

class Win32Loop : public EventLoop {
public:
    Win32Loop();
    ~Win32Loop() override;

    std::int64_t Now() const override;
    Id AddTimer(std::int64_t dueMs, Callback cb) override;
    void CancelTimer(Id id) override;
    Id Watch(NativeSocket s, unsigned events, std::function<void(unsigned)> cb) override;
    void SetWatchEvents(Id id, unsigned events) override;
    void Unwatch(Id id) override;
    void Post(Callback cb) override;
    bool RunUntil(const std::function<bool()>& done) override;
    void Quit() override;

    // The hidden window that receives the loop's messages (for tests and diagnostics).
    HWND__* Window() const { return window_; }

    // Handles one message of the hidden window; for its window procedure.
    bool HandleMessage(unsigned msg, std::uintptr_t wp, std::intptr_t lp);

protected:
    void AfterExternalDispatch() override;

private:
    struct TimerEntry {
        Id id;
        Callback cb;
    };
    struct WatchEntry {
        NativeSocket socket;
        unsigned events;
        std::function<void(unsigned)> cb;
    };

    // Whether the innermost run has reached its end, so that the rest of a batch waits for
    // the run that follows it.
    bool InnermostDone() const;
    void RunPosted();
    void RunDueTimers();
    void ArmTimer();
    void SocketMessage(NativeSocket s, unsigned selectEvent, unsigned selectError);
    void Recheck(NativeSocket s);
    void Wake();

    HWND__* window_ = nullptr;
    Id nextId_ = 1;
    std::multimap<std::int64_t, TimerEntry> timers_;
    std::map<Id, std::multimap<std::int64_t, TimerEntry>::iterator> timerIndex_;
    std::int64_t armedFor_ = -1;  // due time the window timer is set for, -1: none
    std::map<Id, WatchEntry> watches_;
    std::map<NativeSocket, Id> bySocket_;
    std::vector<const std::function<bool()>*> runs_;

    std::mutex postMutex_;
    std::deque<Callback> posted_;
    bool postPending_ = false;  // a post message waits in the queue
};
