#include "platform/ui/qt/FormView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

#include "platform/ui/qt/JapaneseFont.h"
#include "platform/ui/qt/QtText.h"
#include "platform/loop/EventLoop.h"

FormView::FormView(Form& form, QWidget* parent) : QWidget(parent), form_(form) {
    setFont(JapaneseUiFont());
    subscription_ = form_.Subscribe([this](FormEvent e) { OnFormEvent(e); });
    setWindowTitle(Q(form_.Caption()));
    if (form_.Visible()) OnFormEvent(FormEvent::Shown);
}

FormView::~FormView() { form_.Unsubscribe(subscription_); }

void FormView::Invoke(const std::function<void()>& handler) { form_.Loop().Invoke(handler); }

bool FormView::event(QEvent* event) {
    // A push button outside a toolkit dialog lets Enter pass up to its window; a Windows
    // dialog presses the button that has the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            auto* button = qobject_cast<QPushButton*>(focusWidget());
            if (button && isAncestorOf(button) && button->isEnabled() && button->isVisible()) {
                key->accept();
                button->click();
                return true;
            }
        }
    }
    return QWidget::event(event);
}

void FormView::closeEvent(QCloseEvent* event) {
    // The model decides; it hides the window when the close is allowed.
    event->ignore();
    Invoke([this] { form_.Close(); });
}

QWidget* FormView::FirstFocus() {
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this))
            return w;
    }
    return nullptr;
}

void FormView::FocusFirst() {
    // The focus frame shows from the start, as when the operator has tabbed there; a click
    // hides it again, as on Windows.
    setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget* chosen = InitialFocus();
    // A control the view gave the focus itself while it showed keeps it.
    if (!chosen && focusWidget() && isAncestorOf(focusWidget())) return;
    if (!chosen) chosen = FirstFocus();
    if (chosen) chosen->setFocus(Qt::TabFocusReason);
}

void FormView::OnFormEvent(FormEvent e) {
    switch (e) {
        case FormEvent::Shown:
            // Every show starts afresh, not from where the focus was left last time: the view
            // may name a control as it refreshes or shows, else the tab order decides.
            if (QWidget* left = focusWidget()) left->clearFocus();
            setWindowTitle(Q(form_.Caption()));
            setWindowModality(form_.Modal() ? Qt::ApplicationModal : Qt::NonModal);
            Refresh();
            show();
            raise();
            activateWindow();
            FocusFirst();
            break;
        case FormEvent::Hidden:
            hide();
            break;
        case FormEvent::Changed:
            setWindowTitle(Q(form_.Caption()));
            Refresh();
            break;
        case FormEvent::Raise:
            if (isMinimized()) showNormal();
            show();
            raise();
            activateWindow();
            // A box or dialog open over the window stays above it: it is what waits for an answer.
            BringModalToFront();
            break;
    }
}

bool BringModalToFront() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return false;
    if (modal->isMinimized()) modal->showNormal();
    modal->raise();
    modal->activateWindow();
    return true;
}
