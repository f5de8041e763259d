#pragma once
// The one event loop of the program: timers, socket readiness, callbacks posted from
// other threads, and nested runs for modal boxes. Everything but the serial port's two
// threads runs on the thread that runs the loop.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
using NativeSocket = std::uintptr_t;  // SOCKET
constexpr NativeSocket kInvalidSocket = ~NativeSocket(0);
#else
using NativeSocket = int;
constexpr NativeSocket kInvalidSocket = -1;
#endif

class EventLoop {
public:
    using Callback = std::function<void()>;
    using Id = std::uint64_t;
    enum : unsigned { Readable = 1, Writable = 2 };

    EventLoop() = default;
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;
    virtual ~EventLoop() = default;

    // Monotonic milliseconds; virtual in tests.
    virtual std::int64_t Now() const = 0;

    // One-shot callback at an absolute time of Now(). Id 0 is never returned.
    virtual Id AddTimer(std::int64_t dueMs, Callback cb) = 0;
    virtual void CancelTimer(Id id) = 0;

    // Readiness of a socket; cb gets the ready events (Readable | Writable).
    virtual Id Watch(NativeSocket s, unsigned events, std::function<void(unsigned)> cb) = 0;
    virtual void SetWatchEvents(Id id, unsigned events) = 0;
    virtual void Unwatch(Id id) = 0;

    // Thread-safe: runs cb on the loop's thread, in the order of posting.
    virtual void Post(Callback cb) = 0;

    // Runs events until done() holds (checked after every dispatched callback) or Quit().
    // May be called from inside a handler (a modal box or window). Returns done().
    virtual bool RunUntil(const std::function<bool()>& done) = 0;
    void Run() { RunUntil([] { return false; }); }

    // Ends every run of the loop, nested ones included. Quitting() stays true afterwards.
    virtual void Quit() { quitting_ = true; }
    bool Quitting() const { return quitting_; }

    // Runs cb now under the top-level error handler (used for clicks and keys coming from
    // the window toolkit), then lets nested runs look at their conditions again.
    void Invoke(const Callback& cb) {
        Dispatch(cb);
        AfterExternalDispatch();
    }

    // What happens to an exception that escapes a handler: the application shows it in an
    // error box; the default prints it to stderr. The loop goes on either way.
    void SetErrorHandler(std::function<void(const std::string&)> handler) {
        errorHandler_ = std::move(handler);
    }
    void ReportError(const std::string& text);

protected:
    // Runs a handler; an escaping exception goes to the error handler.
    void Dispatch(const Callback& cb);
    virtual void AfterExternalDispatch() {}

    bool quitting_ = false;

private:
    std::function<void(const std::string&)> errorHandler_;
    bool reporting_ = false;
};
