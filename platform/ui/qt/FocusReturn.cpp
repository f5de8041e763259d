#include "platform/ui/qt/FocusReturn.h"

#include <QApplication>

#include "platform/ui/qt/FormView.h"

FocusReturn::FocusReturn() : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn() {
    // The window that opened the box may have gone meanwhile, or none was active (a box from a
    // timer): the program's window that was active last takes the keyboard.
    QWidget* window = window_ && window_->isVisible() ? window_.data() : FormView::Foremost();
    if (!window) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != window) return;
    if (focus_ && focus_->window() == window && focus_->isVisible() && focus_->isEnabled()) {
        window->activateWindow();
        focus_->setFocus(Qt::OtherFocusReason);
    } else if (auto* view = qobject_cast<FormView*>(window)) {
        view->TakeFocus();
    } else {
        window->activateWindow();
    }
}
