#include "ProgressDlgView.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

void ProgressDlgView::changeEvent(QEvent* event) {
    SpecView::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow()) return;
    // While it is up, another window of the program that becomes active hands the focus back.
    // Message boxes are left alone: they must be answered first.
    QTimer::singleShot(0, this, [this] {
        QWidget* active = QApplication::activeWindow();
        if (isVisible() && active && active != this && !QApplication::activeModalWidget()) {
            raise();
            activateWindow();
        }
    });
}
