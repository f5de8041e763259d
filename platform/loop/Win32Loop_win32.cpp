#include "platform/loop/Win32Loop_win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <chrono>
#include <stdexcept>

#include "platform/net/SocketInit.h"

namespace {

constexpr UINT kSocketMessage = WM_APP + 1;  // WSAAsyncSelect, and the loop's own re-checks
constexpr UINT kPostMessage = WM_APP + 2;
constexpr UINT kWakeMessage = WM_APP + 3;
constexpr UINT_PTR kTimerId = 1;
constexpr const wchar_t* kWindowClass = L"morvane.loop";

// Readiness the socket reports now, without waiting; errors and hang-ups count as both.
unsigned ReadyNow(NativeSocket s, unsigned events) {
    WSAPOLLFD fd{};
    fd.fd = static_cast<SOCKET>(s);
    fd.events = static_cast<SHORT>(((events & EventLoop::Readable) ? POLLRDNORM : 0) |
                                   ((events & EventLoop::Writable) ? POLLWRNORM : 0));
    if (::WSAPoll(&fd, 1, 0) <= 0) return 0;
    unsigned r = 0;
    if (fd.revents & (POLLRDNORM | POLLRDBAND)) r |= EventLoop::Readable;
    if (fd.revents & POLLWRNORM) r |= EventLoop::Writable;
    if (fd.revents & (POLLERR | POLLHUP | POLLNVAL)) r |= events;
    return r & events;
}

LRESULT CALLBACK LoopWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* loop = reinterpret_cast<Win32Loop*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (loop && loop->HandleMessage(msg, wp, lp)) return 0;
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterLoopClass() {
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &LoopWindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kWindowClass;
        return ::RegisterClassW(&wc);
    }();
    if (!atom) throw std::runtime_error("cannot register the event loop's window class");
}

}  // namespace

Win32Loop::Win32Loop() {
    EnsureSocketsStarted();
    RegisterLoopClass();
    window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    if (!window_) throw std::runtime_error("cannot create the event loop's window");
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Loop::~Win32Loop() {
    for (const auto& [id, w] : watches_) ::WSAAsyncSelect(static_cast<SOCKET>(w.socket), window_, 0, 0);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
}

std::int64_t Win32Loop::Now() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// ---- timers

EventLoop::Id Win32Loop::AddTimer(std::int64_t dueMs, Callback cb) {
    Id id = nextId_++;
    auto it = timers_.emplace(dueMs, TimerEntry{id, std::move(cb)});
    timerIndex_[id] = it;
    ArmTimer();
    return id;
}

void Win32Loop::CancelTimer(Id id) {
    auto it = timerIndex_.find(id);
    if (it == timerIndex_.end()) return;
    timers_.erase(it->second);
    timerIndex_.erase(it);
    // The window timer may stay set for the cancelled one; it then finds nothing due and is
    // set again for the next.
}

void Win32Loop::ArmTimer() {
    if (timers_.empty()) {
        if (armedFor_ >= 0) ::KillTimer(window_, kTimerId);
        armedFor_ = -1;
        return;
    }
    const std::int64_t due = timers_.begin()->first;
    if (armedFor_ >= 0 && armedFor_ <= due) return;  // fires early enough already
    ::KillTimer(window_, kTimerId);
    armedFor_ = due;
    std::int64_t wait = due - Now();
    if (wait <= 0) {
        // Due now: a message, not a window timer, which would wait the system's minimum (about
        // 10 ms) and come only when no other message waits.
        ::PostMessageW(window_, kWakeMessage, 1, 0);
        return;
    }
    if (wait > 0x7ffffff0) wait = 0x7ffffff0;
    ::SetTimer(window_, kTimerId, static_cast<UINT>(wait), nullptr);
}

void Win32Loop::RunDueTimers() {
    // WM_TIMER comes only when no other message waits; a due timer also runs after a post.
    while (!timers_.empty() && timers_.begin()->first <= Now()) {
        auto it = timers_.begin();
        Callback cb = std::move(it->second.cb);
        timerIndex_.erase(it->second.id);
        timers_.erase(it);
        Dispatch(cb);
        if (quitting_ || InnermostDone()) {
            // The rest waits for the run that follows.
            break;
        }
    }
    ArmTimer();
}

// ---- sockets

EventLoop::Id Win32Loop::Watch(NativeSocket s, unsigned events, std::function<void(unsigned)> cb) {
    Id id = nextId_++;
    watches_[id] = WatchEntry{s, events, std::move(cb)};
    bySocket_[s] = id;
    ::WSAAsyncSelect(static_cast<SOCKET>(s), window_, kSocketMessage,
                     FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE);
    // What is ready already may have been announced to nobody.
    Recheck(s);
    return id;
}

void Win32Loop::SetWatchEvents(Id id, unsigned events) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    const bool added = (events & ~it->second.events) != 0;
    it->second.events = events;
    // The system announces writability once, after a send that could not go out: a socket
    // that is writable already must be looked at by the loop.
    if (added) Recheck(it->second.socket);
}

void Win32Loop::Unwatch(Id id) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    const NativeSocket s = it->second.socket;
    watches_.erase(it);
    auto bs = bySocket_.find(s);
    if (bs != bySocket_.end() && bs->second == id) {
        bySocket_.erase(bs);
        // Messages still queued for the socket find no watch, or, when the number comes back
        // for another socket, ask that socket before anything is called.
        ::WSAAsyncSelect(static_cast<SOCKET>(s), window_, 0, 0);
    }
}

void Win32Loop::Recheck(NativeSocket s) { ::PostMessageW(window_, kSocketMessage, static_cast<WPARAM>(s), 0); }

void Win32Loop::SocketMessage(NativeSocket s, unsigned selectEvent, unsigned selectError) {
    auto bs = bySocket_.find(s);
    if (bs == bySocket_.end()) return;
    const Id id = bs->second;
    auto it = watches_.find(id);
    if (it == watches_.end() || it->second.events == 0) return;
    const unsigned events = it->second.events;
    unsigned ready = ReadyNow(s, events);
    // A failed connection or a close is told to the watch whatever the socket's state says,
    // as poll tells an error or a hang-up: the handler reads the error itself.
    if (selectError != 0 || (selectEvent & (FD_CONNECT | FD_CLOSE)) != 0) ready = events;
    if (!ready) return;
    auto cb = it->second.cb;  // the handler may unwatch itself
    Dispatch([&] { cb(ready); });
    // Level-triggered: what the handler left is announced again, after what else waits.
    auto again = watches_.find(id);
    if (again != watches_.end() && again->second.socket == s && again->second.events != 0 &&
        ReadyNow(s, again->second.events) != 0)
        Recheck(s);
}

// ---- posts

void Win32Loop::Post(Callback cb) {
    bool send = false;
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        posted_.push_back(std::move(cb));
        if (!postPending_) postPending_ = send = true;
    }
    if (send) ::PostMessageW(window_, kPostMessage, 0, 0);
}

void Win32Loop::RunPosted() {
    // Only what was posted before this message runs now, so a callback that posts again cannot
    // starve sockets and timers.
    std::deque<Callback> batch;
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        batch.swap(posted_);
        postPending_ = false;
    }
    while (!batch.empty()) {
        Callback cb = std::move(batch.front());
        batch.pop_front();
        Dispatch(cb);
        if (!batch.empty() && (quitting_ || InnermostDone())) {
            // Keep the rest, in order, for the run that follows.
            bool send = false;
            {
                std::lock_guard<std::mutex> lock(postMutex_);
                for (auto it = batch.rbegin(); it != batch.rend(); ++it) posted_.push_front(std::move(*it));
                if (!postPending_) postPending_ = send = true;
            }
            if (send) ::PostMessageW(window_, kPostMessage, 0, 0);
            return;
        }
    }
}

// ---- runs

bool Win32Loop::InnermostDone() const { return !runs_.empty() && (*runs_.back())(); }

bool Win32Loop::HandleMessage(unsigned msg, std::uintptr_t wp, std::intptr_t lp) {
    switch (msg) {
        case WM_TIMER:
            if (wp != kTimerId) return false;
            ::KillTimer(window_, kTimerId);
            armedFor_ = -1;
            RunDueTimers();
            return true;
        case kSocketMessage:
            SocketMessage(static_cast<NativeSocket>(wp), WSAGETSELECTEVENT(lp), WSAGETSELECTERROR(lp));
            return true;
        case kPostMessage:
            RunPosted();
            if (!quitting_ && !InnermostDone()) RunDueTimers();
            return true;
        case kWakeMessage:
            if (wp == 1) {
                ::KillTimer(window_, kTimerId);
                armedFor_ = -1;
                RunDueTimers();
            }
            return true;
        default:
            return false;
    }
}

bool Win32Loop::RunUntil(const std::function<bool()>& done) {
    if (done()) return true;
    if (quitting_) return false;
    runs_.push_back(&done);
    struct Pop {
        std::vector<const std::function<bool()>*>& runs;
        ~Pop() { runs.pop_back(); }
    } pop{runs_};
    MSG msg;
    while (!quitting_) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // Someone asked the thread to end: every run ends, and the outermost message loop
            // (the system's, when there is one) sees the request too.
            quitting_ = true;
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0) break;
        // A window of controls gets the dialog keys: Tab between them, Enter on the focused button.
        HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (root && (::GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && ::IsDialogMessageW(root, &msg)) {
        } else {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (done()) return true;
    }
    return done();
}

void Win32Loop::Wake() { ::PostMessageW(window_, kWakeMessage, 0, 0); }

void Win32Loop::AfterExternalDispatch() {
    // A handler that a window ran outside the loop's own message loop (inside a system modal
    // loop, say) may have ended a run: let the run look at its condition.
    Wake();
}

void Win32Loop::Quit() {
    EventLoop::Quit();
    Wake();
}
