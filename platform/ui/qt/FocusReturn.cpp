#include "platform/ui/qt/FocusReturn.h"

#include <QApplication>

FocusReturn::FocusReturn() : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn() {
    if (!window_ || !window_->isVisible()) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != window_) return;
    window_->activateWindow();
    if (focus_ && focus_->window() == window_ && focus_->isVisible() && focus_->isEnabled())
        focus_->setFocus(Qt::OtherFocusReason);
}
