#include <windows.h>

#include <vector>

#include "platform/loop/EventLoop.h"
#include "platform/ui/SingleInstance.h"
#include "platform/text/WinText.h"

namespace {

std::string LastErrorText(const std::string& what) {
    DWORD code = ::GetLastError();
    std::string text = SystemErrorText(code);
    return what + ": " + (text.empty() ? std::to_string(code) : text);
}

constexpr LRESULT kAck = 0x5241;  // what the running instance answers once it has raised

UINT RaiseMessage(const std::string& name) {
    return ::RegisterWindowMessageW(Utf8ToWide(name + ".raise").c_str());
}

}  // namespace

// The running instance keeps a hidden top-level window of the class later starts look up.
// Its window procedure runs on the thread whose message pump (the GUI's event loop)
// dispatches it, which is the loop's thread.
struct SingleInstance::Impl {
    HANDLE mutex = nullptr;
    HWND window = nullptr;
    ATOM windowClass = 0;
    UINT raiseMessage = 0;
    std::function<void()> onRaise;
    EventLoop* loop = nullptr;

    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<Impl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && msg == self->raiseMessage) {
            if (self->onRaise) self->loop->Invoke(self->onRaise);
            return kAck;
        }
        return ::DefWindowProcW(hwnd, msg, wp, lp);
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
    if (impl_->window) ::DestroyWindow(impl_->window);
    impl_->window = nullptr;
    if (impl_->windowClass) ::UnregisterClassW(Utf8ToWide(windowClass_).c_str(), ::GetModuleHandleW(nullptr));
    impl_->windowClass = 0;
    impl_->loop = nullptr;
    impl_->onRaise = nullptr;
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
    impl_->onRaise = std::move(onRaise);
    // Top-level and never shown: FindWindow sees it, the operator does not.
    impl_->window = ::CreateWindowExW(WS_EX_TOOLWINDOW, cls.c_str(), L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      module, nullptr);
    if (!impl_->window) {
        error_ = LastErrorText("cannot create the window");
        return false;
    }
    ::SetWindowLongPtrW(impl_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl_.get()));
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
        error_ = LastErrorText("the running instance did not answer");
        return false;
    }
    if (result != static_cast<DWORD_PTR>(kAck)) {
        error_ = "the running instance did not acknowledge";
        return false;
    }
    return true;
}
