/*
 * Paints two small pictures with GDI calls, picked by name in DrawProgramPicture. The router is
 * laid out in abstract units that Canvas turns into pixels, while the step marker works from the
 * pixel size directly. Shapes are painted from back to front, so a later one covers an earlier
 * one. Nothing is kept between calls: the helpers create their pens and brushes, select the
 * previous ones back and only then delete their own.
 */
#include "app/win32/Pictures.h"

#include <windows.h>

#include <algorithm>

#include "app/uStartDlg.h"
#include "sequence/uStatusDlgLayout.h"

namespace {

// Coordinates of the drawing are in a 32 x 32 square, scaled to the place.
struct Canvas {
    HDC dc;
    double scale;
    int x0, y0;
    int X(double v) const { return x0 + static_cast<int>(v * scale + 0.5); }
    int Y(double v) const { return y0 + static_cast<int>(v * scale + 0.5); }
};

// The null pen leaves no outline, and with it GDI draws a rectangle one pixel short on the right
// and at the bottom, hence the + 1 there.
void Fill(const Canvas& c, COLORREF colour, double l, double t, double r, double b, bool round = false) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    HPEN pen = ::CreatePen(PS_NULL, 0, 0);
    HGDIOBJ ob = ::SelectObject(c.dc, brush), op = ::SelectObject(c.dc, pen);
    if (round)
        ::Ellipse(c.dc, c.X(l), c.Y(t), c.X(r), c.Y(b));
    else
        ::Rectangle(c.dc, c.X(l), c.Y(t), c.X(r) + 1, c.Y(b) + 1);
    ::SelectObject(c.dc, ob);
    ::SelectObject(c.dc, op);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

// The drawing takes the largest centred square: for 48 x 32 pixels size is 32, scale 1 and x0 (48
// - 32) / 2 = 8, so X(9) is 17.
void DrawRouter(HDC dc, int width, int height) {
    const int size = std::min(width, height);
    Canvas c{dc, size / 32.0, (width - size) / 2, (height - size) / 2};

    // Two antennas over a flat box with its row of lamps and ports.
    HPEN antenna = ::CreatePen(PS_SOLID, std::max(1, static_cast<int>(1.6 * c.scale)), RGB(60, 60, 70));
    HGDIOBJ op = ::SelectObject(dc, antenna);
    ::MoveToEx(dc, c.X(9), c.Y(17), nullptr);
    ::LineTo(dc, c.X(6), c.Y(5));
    ::MoveToEx(dc, c.X(23), c.Y(17), nullptr);
    ::LineTo(dc, c.X(26), c.Y(5));
    ::SelectObject(dc, op);
    ::DeleteObject(antenna);

    // The body, lighter at the top.
    TRIVERTEX v[2] = {{c.X(2), c.Y(16), 120 << 8, 150 << 8, 200 << 8, 0},
                      {c.X(30), c.Y(27), 45 << 8, 75 << 8, 130 << 8, 0}};
    GRADIENT_RECT g{0, 1};
    // The gradient fills a plain rectangle, so this region clips it to rounded corners. Selecting
    // a clip region takes a copy, which leaves body free for the frame below.
    HRGN body = ::CreateRoundRectRgn(c.X(2), c.Y(16), c.X(30) + 1, c.Y(27) + 1, c.X(5) - c.X(0), c.Y(5) - c.Y(0));
    ::SelectClipRgn(dc, body);
    ::GdiGradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
    ::SelectClipRgn(dc, nullptr);
    HBRUSH edge = ::CreateSolidBrush(RGB(30, 45, 80));
    ::FrameRgn(dc, body, edge, 1, 1);
    ::DeleteObject(edge);
    ::DeleteObject(body);

    const COLORREF lamps[] = {RGB(90, 230, 110), RGB(90, 230, 110), RGB(255, 190, 60)};
    for (int i = 0; i < 3; ++i) Fill(c, lamps[i], 5.3 + i * 3.5, 20.3, 7.7 + i * 3.5, 22.7, true);
    for (int i = 0; i < 3; ++i) Fill(c, RGB(20, 30, 55), 17 + i * 4, 20, 20 + i * 4, 23);
    Fill(c, RGB(40, 40, 50), 5, 27, 8, 29);
    Fill(c, RGB(40, 40, 50), 24, 27, 27, 29);
}

// A small filled triangle pointing at the step caption.
void DrawStepMarker(HDC dc, int width, int height) {
    HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, 160));
    HPEN pen = ::CreatePen(PS_NULL, 0, 0);
    HGDIOBJ ob = ::SelectObject(dc, brush), op = ::SelectObject(dc, pen);
    // For 16 x 16 pixels the corners are (2, 0), (16, 8) and (2, 16).
    POINT p[3] = {{width / 8, 0}, {width, height / 2}, {width / 8, height}};
    ::Polygon(dc, p, 3);
    ::SelectObject(dc, ob);
    ::SelectObject(dc, op);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

}  // namespace

void DrawProgramPicture(HDC__* dc, const std::string& name, int width, int height) {
    if (name == TStartDlg::kRouterIcon)
        DrawRouter(dc, width, height);
    else if (name == kStepMarkerPicture)
        DrawStepMarker(dc, width, height);
}
