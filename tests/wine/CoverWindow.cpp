// Another Windows program's window for the GUI scenarios under Wine: it covers the screen and
// takes the foreground when it starts, and stays until it is ended. A program that must come
// forward has to come above it.
#include <windows.h>

static LRESULT CALLBACK CoverProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(w, m, wp, lp);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSW c{};
    c.lpfnWndProc = CoverProc;
    c.hInstance = instance;
    c.lpszClassName = L"cover";
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassW(&c);
    HWND w = ::CreateWindowW(L"cover", L"cover", WS_OVERLAPPEDWINDOW, 0, 0, ::GetSystemMetrics(SM_CXSCREEN),
                             ::GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    ::ShowWindow(w, SW_SHOW);
    ::SetForegroundWindow(w);
    MSG m;
    while (::GetMessageW(&m, nullptr, 0, 0) > 0) ::DispatchMessageW(&m);
    return 0;
}
