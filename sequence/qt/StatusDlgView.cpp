/*
 * Draws the step marker in code; the rest of the status window comes from the layout and binding
 * tables given to SpecView.
 */
#include "StatusDlgView.h"

#include <QPainter>

StatusDlgView::StatusDlgView(TStatusDlg& model, QWidget* parent)
    : SpecView(model, StatusDlgLayout(), StatusDlgBinding(model), parent) {
    // Virtual calls reach this class's Picture only once the base constructor has finished.
    Refresh();
}

QPixmap StatusDlgView::Picture(const std::string& name, QSize size) {
    if (name != kStepMarkerPicture) return {};
    // A small filled triangle pointing at the step caption.
    QPixmap pm(8, 8);
    // A new pixmap's pixels are uninitialised until filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 160));
    const QPointF points[3] = {QPointF(1, 0), QPointF(8, 4), QPointF(1, 8)};
    p.drawPolygon(points, 3);
    return pm;
}
