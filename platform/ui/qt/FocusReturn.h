#pragma once
// Gives the focus back to the window that opened a box or dialog once it closes. Boxes and the
// file dialog have no owner window, and without one nothing hands the focus back: the operator
// would have to click the window before the keyboard works again.

#include <QPointer>
#include <QWidget>

class FocusReturn {
public:
    // Notes the active window and the control in it that has the focus.
    FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;
    // Activates that window again and puts the focus back, unless another modal window now
    // stands over it. When that window has gone from the screen meanwhile (or none was active),
    // the program's window that was active last takes the focus, on the first control of its
    // tab order.
    ~FocusReturn();

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};
