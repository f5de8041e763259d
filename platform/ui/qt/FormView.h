#pragma once
// Base of every window's Qt view. It follows the model's visibility, caption and modality,
// sends the close box to the model's close handling, and calls Refresh() whenever the model
// changes. A view holds no logic: clicks go to the model's handlers through Invoke().
//
// The keyboard works as in a Windows dialog, for every window alike: each show puts the focus
// on the first control of the window's tab order (the order the controls were made in, unless
// the view sets another with setTabOrder) with its focus frame in sight, Enter presses the
// button that has the focus (else the view's DefaultButton) and Escape runs the view's
// EscapePressed. A view that wants another control first names it in InitialFocus, or gives
// it the focus itself in Refresh or showEvent. An active window never leaves the keyboard
// without a place: when its focused control goes (a button enabled late, the only one), when a
// box over it closes, or when the program's active window hides and it is next, the control
// it starts with (InitialFocus, else the first of its tab order) takes the focus.

#include <QWidget>

class QPushButton;

#include "platform/ui/Form.h"

class FormView : public QWidget {
    Q_OBJECT
public:
    explicit FormView(Form& form, QWidget* parent = nullptr);
    ~FormView() override;

    Form& model() const { return form_; }

    // The first enabled, visible control of the tab order; null when no control takes the focus.
    QWidget* FirstFocus();
    // The control the window starts with: InitialFocus, else FirstFocus.
    QWidget* StartFocus();
    // Activates the window and, unless a control of it has the focus already, gives the focus to
    // the first control of the tab order, its focus frame in sight.
    void TakeFocus();

    // The shown window of the program that was active last; null when none is shown.
    static FormView* Foremost(const FormView* besides = nullptr);

protected:
    // Copies the model into the widgets.
    virtual void Refresh() {}
    // The control that takes the focus at each show, when not the first one of the tab order.
    virtual QWidget* InitialFocus() { return nullptr; }
    // The button Enter presses while the focus is on no button; null: none.
    virtual QPushButton* DefaultButton() { return nullptr; }
    // Escape was pressed and no control took it.
    virtual void EscapePressed() {}
    // The operator closes the window (close box, the window manager's close key).
    virtual void CloseBox();
    // Runs a handler of the model under the loop's top-level error handler.
    void Invoke(const std::function<void()>& handler);

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnFormEvent(FormEvent e);
    void FocusFirst();
    // Without a window manager (and on some with one) nothing becomes active when the active
    // window hides: the program's window that was active before it takes over.
    void HandOnActivation();

    Form& form_;
    int subscription_;
};

// Brings the open modal box or dialog, if there is one, to the front and gives it the focus: it
// is what the operator has to answer. True when there was one.
bool BringModalToFront();
