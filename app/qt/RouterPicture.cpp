/*
 * Paints the router icon with vector calls on a transparent square pixmap, in a 32 by 32 design
 * grid scaled to the requested size.
 */
#include "RouterPicture.h"

#include <QPainter>
#include <QPainterPath>

QPixmap RouterPicture(const std::string& name, int size) {
    if (name != "VX") return {};
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is in grid units: at size 64 the factor is 2, so a lamp of radius 1.2 is
    // drawn with radius 2.4.
    p.scale(size / 32.0, size / 32.0);
    // Two antennas over a flat box with its row of lamps and ports.
    p.setPen(QPen(QColor(60, 60, 70), 1.6, Qt::SolidLine, Qt::RoundCap));
    // Drawn before the box, whose top edge at 16 then covers the antenna feet at 17.
    p.drawLine(QPointF(9, 17), QPointF(6, 5));
    p.drawLine(QPointF(23, 17), QPointF(26, 5));
    QPainterPath body;
    body.addRoundedRect(QRectF(2, 16, 28, 11), 2.5, 2.5);
    QLinearGradient g(0, 16, 0, 27);
    g.setColorAt(0, QColor(120, 150, 200));
    g.setColorAt(1, QColor(45, 75, 130));
    p.setPen(QPen(QColor(30, 45, 80), 1));
    p.setBrush(g);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    const QColor lamps[] = {QColor(90, 230, 110), QColor(90, 230, 110), QColor(255, 190, 60)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lamps[i]);
        // Lamp centres fall at x 6.5, 10 and 13.5.
        p.drawEllipse(QPointF(6.5 + i * 3.5, 21.5), 1.2, 1.2);
    }
    p.setBrush(QColor(20, 30, 55));
    // Ports start at 17, 21 and 25, one unit apart.
    for (int i = 0; i < 3; ++i) p.drawRect(QRectF(17 + i * 4, 20, 3, 3));
    p.setBrush(QColor(40, 40, 50));
    p.drawRect(QRectF(5, 27, 3, 2));
    p.drawRect(QRectF(24, 27, 3, 2));
    return pm;
}
