/*
 * Paints a looping page flight between two folders, driven by a timer that advances the frame and
 * asks for a repaint. Every paint derives the whole picture from the frame number and the widget's
 * current size, so a resize needs no extra handling. 36 frames at 60 ms make a cycle of about 2.2
 * seconds.
 */
#include "CopyAnimation.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

CopyAnimation::CopyAnimation(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(60);
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % FrameCount;
        update();
    });
}

void CopyAnimation::SetActive(bool active) {
    // Without this, a repeated start would throw the page back to the left folder in mid-flight.
    if (active == timer_.isActive()) return;
    if (active) {
        frame_ = 0;
        timer_.start();
    } else {
        timer_.stop();
        // Frame 34 lies past the flight, so a stopped animation shows the folders alone.
        frame_ = StopFrame;
    }
    update();
}

void CopyAnimation::DrawFolder(QPainter& p, const QRectF& r) {
    const QColor body(0xE8, 0xC0, 0x4A), edge(0x9A, 0x74, 0x12);
    QPainterPath tab;
    tab.moveTo(r.left(), r.top() + 4);
    tab.lineTo(r.left() + r.width() * 0.4, r.top() + 4);
    tab.lineTo(r.left() + r.width() * 0.45, r.top());
    tab.lineTo(r.left(), r.top());
    tab.closeSubpath();
    p.setPen(QPen(edge, 1));
    p.setBrush(body.darker(110));
    p.drawPath(tab);
    p.setBrush(body);
    p.drawRect(QRectF(r.left(), r.top() + 4, r.width(), r.height() - 4));
}

void CopyAnimation::DrawPage(QPainter& p, const QPointF& center, double tilt) {
    p.save();
    p.translate(center);
    p.rotate(tilt);
    const QRectF page(-6, -8, 12, 16);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(Qt::white);
    p.drawRect(page);
    p.setPen(QPen(QColor(0x88, 0x99, 0xCC), 1));
    for (int i = 0; i < 4; ++i) p.drawLine(QPointF(-4, -5 + i * 3.5), QPointF(4, -5 + i * 3.5));
    p.restore();
}

void CopyAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    const QRectF from(4, h - 30, 40, 26), to(w - 44, h - 30, 40, 26);
    DrawFolder(p, from);
    DrawFolder(p, to);

    // The page rises out of the left folder, flies along an arc and drops into the right one.
    const int flight = FrameCount - 4;
    if (frame_ < flight) {
        // Flight frames run from 0 to 31; dividing by 31 makes the last one land exactly at t = 1.
        const double t = double(frame_) / (flight - 1);
        const double x = from.center().x() + t * (to.center().x() - from.center().x());
        // At t = 0.5 the centre is at y = 8, so the untilted 16-pixel page just reaches the top
        // edge.
        const double y = (h - 20) - std::sin(t * M_PI) * (h - 28);
        DrawPage(p, QPointF(x, y), -20 + 40 * t);
    }
}
