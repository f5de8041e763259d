/*
 * Shows a page flying in an arc from one folder to another, as a child window of its own class.
 * Each window keeps a State on the heap in its user data, from WM_NCCREATE to WM_NCDESTROY. While
 * active, a timer advances the frame and WM_PAINT draws it. SetCopyAnimationActive reads the user
 * data as a State, so it must be given a window of this class.
 */
#include "platform/ui/win32/CopyAnimation.h"

#include <windows.h>

#include <cmath>

namespace {

constexpr const wchar_t* kClass = L"morvane.copyanimation";
constexpr int kFrameCount = 24;
constexpr int kStopFrame = kFrameCount - 1;  // the page has landed: nothing in flight
constexpr UINT_PTR kTimer = 1;
constexpr UINT kFrameMs = 60;

struct State {
    int frame = kStopFrame;
    bool active = false;
};

void DrawFolder(HDC dc, int left, int top, int width, int height) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0x9A, 0x74, 0x12));
    HBRUSH tab = ::CreateSolidBrush(RGB(0xD3, 0xAE, 0x43));
    HBRUSH body = ::CreateSolidBrush(RGB(0xE8, 0xC0, 0x4A));
    // The old objects are put back before the deletes, since GDI does not delete a pen or brush
    // still selected into a DC.
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, tab);
    // For a width of 40 the tab is 16 pixels wide at its foot and 18 at its top, which gives the
    // slanted edge.
    POINT t[] = {{left, top + 4}, {left + width * 4 / 10, top + 4}, {left + width * 45 / 100, top}, {left, top}};
    ::Polygon(dc, t, 4);
    ::SelectObject(dc, body);
    ::Rectangle(dc, left, top + 4, left + width, top + height);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(body);
    ::DeleteObject(tab);
    ::DeleteObject(pen);
}

// The page is 12 x 16 pixels around its centre, with text lines at cy - 5, - 2, + 1 and + 4.
void DrawPage(HDC dc, int cx, int cy) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0x55, 0x55, 0x55));
    HPEN lines = ::CreatePen(PS_SOLID, 1, RGB(0x88, 0x99, 0xCC));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
    ::Rectangle(dc, cx - 6, cy - 8, cx + 6, cy + 8);
    ::SelectObject(dc, lines);
    for (int i = 0; i < 4; ++i) {
        ::MoveToEx(dc, cx - 4, cy - 5 + i * 3, nullptr);
        ::LineTo(dc, cx + 4, cy - 5 + i * 3);
    }
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(lines);
    ::DeleteObject(pen);
}

void Paint(HWND hwnd, const State& s) {
    PAINTSTRUCT ps;
    HDC target = ::BeginPaint(hwnd, &ps);
    RECT r;
    ::GetClientRect(hwnd, &r);
    const int w = r.right, h = r.bottom;
    // Drawn off screen first, so the flight does not flicker.
    HDC dc = ::CreateCompatibleDC(target);
    HBITMAP bm = ::CreateCompatibleBitmap(target, w, h);
    HGDIOBJ oldBm = ::SelectObject(dc, bm);
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    DrawFolder(dc, 4, h - 30, 40, 26);
    DrawFolder(dc, w - 44, h - 30, 40, 26);
    // Frames 0 to 19 carry the page; 20 to 23 show the folders alone, a short rest before the next
    // flight.
    const int flight = kFrameCount - 4;
    if (s.frame < flight) {
        // Runs from 0 at frame 0 to exactly 1 at frame 19.
        const double t = double(s.frame) / (flight - 1);
        const double fromX = 24, toX = w - 24;
        const int x = static_cast<int>(fromX + t * (toX - fromX));
        // Starts and ends at h - 20 and rises to about 8 halfway, where the page's top edge just
        // reaches the window's.
        const int y = static_cast<int>((h - 20) - std::sin(t * 3.14159265358979) * (h - 28));
        DrawPage(dc, x, y);
    }
    ::BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    ::SelectObject(dc, oldBm);
    ::DeleteObject(bm);
    ::DeleteDC(dc);
    ::EndPaint(hwnd, &ps);
}

LRESULT CALLBACK AnimationProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* s = reinterpret_cast<State*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_NCCREATE:
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new State));
            // Goes on to DefWindowProc, whose answer lets the creation continue; returning 0 here
            // would cancel it.
            break;
        case WM_NCDESTROY:
            delete s;
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            break;
        case WM_TIMER:
            if (s && wp == kTimer) {
                s->frame = (s->frame + 1) % kFrameCount;
                ::InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        // Claims the background is erased. Paint fills the whole area itself, and erasing first
        // would flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT:
            if (s) {
                Paint(hwnd, *s);
                return 0;
            }
            break;
        // Mouse clicks pass through to the parent.
        case WM_NCHITTEST: return HTTRANSPARENT;
        default: break;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

HWND__* CreateCopyAnimation(HWND__* parent, unsigned id) {
    // A class name can be registered once per process, so this runs at the first call only.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &AnimationProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        return ::RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    // Made with no size; it shows nothing until the caller places it.
    return ::CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_GROUP, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

void SetCopyAnimationActive(HWND__* animation, bool active) {
    auto* s = reinterpret_cast<State*>(::GetWindowLongPtrW(animation, GWLP_USERDATA));
    // Repeating the same state must not throw a running flight back to frame 0.
    if (!s || s->active == active) return;
    s->active = active;
    if (active) {
        s->frame = 0;
        ::SetTimer(animation, kTimer, kFrameMs, nullptr);
    } else {
        ::KillTimer(animation, kTimer);
        s->frame = kStopFrame;
    }
    ::InvalidateRect(animation, nullptr, FALSE);
}
