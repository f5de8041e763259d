#include <windows.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/loop/EventLoop.h"
#include "platform/ui/SingleInstance.h"
#include "platform/text/WinText.h"

namespace {

// A call that failed without setting an error code gets no "success" text appended.
std::string ErrorText(const std::string& what, DWORD code) {
    if (code == 0) return what;
    std::string text = SystemErrorText(code);
    return what + ": " + (text.empty() ? std::to_string(code) : text);
}

std::string LastErrorText(const std::string& what) { return ErrorText(what, ::GetLastError()); }

constexpr LRESULT kAck = 0x5241;  // what the running instance answers once it has raised
constexpr DWORD kWindowReady = ~DWORD(0);  // else the window's thread hands on the error code

UINT RaiseMessage(const std::string& name) {
    return ::RegisterWindowMessageW(Utf8ToWide(name + ".raise").c_str());
}

// What the window's thread shares with the raise callbacks it posts to the loop; a callback
// may still wait in the loop's queue when the listening has ended.
struct RaiseShared {
    std::mutex mutex;
    std::condition_variable changed;
    bool listening = true;
    std::function<void()> onRaise;
};

struct RaiseRequest {
    bool finished = false;
    bool raised = false;
};

}  // namespace

// The running instance keeps a hidden top-level window of the class later starts look up.
// The window lives on a thread of its own with its own message pump, so that requests are
// answered whatever loop the program runs (a poll loop never dispatches window messages).
// The window procedure hands the raise to the loop's thread and acknowledges once it has run
// there.
struct SingleInstance::Impl {
    HANDLE mutex = nullptr;
    ATOM windowClass = 0;
    UINT raiseMessage = 0;
    EventLoop* loop = nullptr;
    std::shared_ptr<RaiseShared> shared;
    std::thread thread;
    DWORD threadId = 0;

    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<Impl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && msg == self->raiseMessage) return self->Raise() ? kAck : 0;
        // Only the instance itself ends its listening.
        if (msg == WM_CLOSE) return 0;
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }

    // On the window's thread: runs onRaise on the loop's thread and waits until it has.
    bool Raise() {
        auto request = std::make_shared<RaiseRequest>();
        std::shared_ptr<RaiseShared> s = shared;
        loop->Post([s, request] {
            std::function<void()> fn;
            {
                std::lock_guard<std::mutex> lock(s->mutex);
                if (s->listening) fn = s->onRaise;
            }
            // Also when onRaise throws (the loop reports that): the window's thread must not
            // wait on.
            struct Finish {
                RaiseShared& s;
                RaiseRequest& r;
                ~Finish() {
                    std::lock_guard<std::mutex> lock(s.mutex);
                    r.finished = true;
                    s.changed.notify_all();
                }
            } finish{*s, *request};
            if (fn) fn();
            std::lock_guard<std::mutex> lock(s->mutex);
            request->raised = static_cast<bool>(fn);
        });
        std::unique_lock<std::mutex> lock(s->mutex);
        s->changed.wait(lock, [&] { return request->finished || !s->listening; });
        return request->raised;
    }

    void Pump(const std::wstring& cls, std::promise<DWORD>& created) {
        // Top-level and never shown: FindWindow sees it, the operator does not.
        HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, cls.c_str(), L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
        if (!window) {
            created.set_value(::GetLastError());
            return;
        }
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        threadId = ::GetCurrentThreadId();
        created.set_value(kWindowReady);
        MSG msg;
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::DestroyWindow(window);
    }
};

SingleInstance::SingleInstance(std::string name, std::string windowClass)
    : name_(std::move(name)), windowClass_(std::move(windowClass)), impl_(std::make_unique<Impl>()) {
    if (windowClass_.empty()) windowClass_ = name_;
}

SingleInstance::~SingleInstance() {
    StopListening();
    if (impl_->mutex) ::CloseHandle(impl_->mutex);
}

void SingleInstance::StopListening() {
    if (impl_->thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(impl_->shared->mutex);
            impl_->shared->listening = false;
            impl_->shared->onRaise = nullptr;
            impl_->shared->changed.notify_all();
        }
        ::PostThreadMessageW(impl_->threadId, WM_QUIT, 0, 0);
        impl_->thread.join();
    }
    if (impl_->windowClass) ::UnregisterClassW(Utf8ToWide(windowClass_).c_str(), ::GetModuleHandleW(nullptr));
    impl_->windowClass = 0;
    impl_->loop = nullptr;
    impl_->shared.reset();
}

std::string SingleInstance::Folder() const { return {}; }

bool SingleInstance::Acquire() {
    error_.clear();
    if (impl_->mutex) return true;
    // Creating and testing in one call leaves no gap between two starts.
    HANDLE m = ::CreateMutexW(nullptr, FALSE, Utf8ToWide(name_).c_str());
    if (!m) {
        error_ = LastErrorText("cannot create the mutex " + name_);
        return false;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(m);
        return false;
    }
    impl_->mutex = m;
    return true;
}

bool SingleInstance::Listen(EventLoop& loop, std::function<void()> onRaise) {
    error_.clear();
    if (!impl_->mutex) {
        error_ = "the lock is not held";
        return false;
    }
    StopListening();
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    std::wstring cls = Utf8ToWide(windowClass_);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Impl::WndProc;
    wc.hInstance = module;
    wc.lpszClassName = cls.c_str();
    impl_->windowClass = ::RegisterClassW(&wc);
    if (!impl_->windowClass) {
        error_ = LastErrorText("cannot register the window class");
        return false;
    }
    impl_->raiseMessage = RaiseMessage(name_);
    impl_->loop = &loop;
    impl_->shared = std::make_shared<RaiseShared>();
    impl_->shared->onRaise = std::move(onRaise);
    std::promise<DWORD> created;
    std::future<DWORD> result = created.get_future();
    impl_->thread = std::thread([impl = impl_.get(), cls, created = std::move(created)]() mutable {
        impl->Pump(cls, created);
    });
    if (DWORD e = result.get(); e != kWindowReady) {
        impl_->thread.join();
        StopListening();
        error_ = ErrorText("cannot create the window", e);
        return false;
    }
    return true;
}

bool SingleInstance::RequestRaise(int waitMs) {
    error_.clear();
    const DWORD start = ::GetTickCount();
    HWND target = nullptr;
    // The running instance may hold the mutex and not have its window yet.
    for (;;) {
        target = ::FindWindowW(Utf8ToWide(windowClass_).c_str(), nullptr);
        if (target || static_cast<int>(::GetTickCount() - start) >= waitMs) break;
        ::Sleep(20);
    }
    if (!target) {
        error_ = "the running instance has no window to raise";
        return false;
    }
    // This start came from the operator and may hand the foreground on to the instance
    // that is to come to the front.
    DWORD pid = 0;
    ::GetWindowThreadProcessId(target, &pid);
    if (pid) ::AllowSetForegroundWindow(pid);
    DWORD_PTR result = 0;
    int left = waitMs - static_cast<int>(::GetTickCount() - start);
    if (left < 100) left = 100;
    if (!::SendMessageTimeoutW(target, RaiseMessage(name_), 0, 0, SMTO_ABORTIFHUNG, static_cast<UINT>(left),
                               &result)) {
        DWORD e = ::GetLastError();
        error_ = e == 0 || e == ERROR_TIMEOUT
                     ? "the running instance did not answer within " + std::to_string(left) + " ms"
                     : ErrorText("the running instance did not answer", e);
        return false;
    }
    if (result != static_cast<DWORD_PTR>(kAck)) {
        error_ = "the running instance did not acknowledge";
        return false;
    }
    return true;
}
