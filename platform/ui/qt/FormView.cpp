#include "platform/ui/qt/FormView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "platform/ui/qt/JapaneseFont.h"
#include "platform/ui/qt/QtText.h"
#include "platform/loop/EventLoop.h"

namespace {

// The program's windows, the one active last at the back.
std::vector<FormView*>& ActivationOrder() {
    static std::vector<FormView*> order;
    return order;
}

void Forget(FormView* view) {
    auto& order = ActivationOrder();
    order.erase(std::remove(order.begin(), order.end(), view), order.end());
}

}  // namespace

FormView::FormView(Form& form, QWidget* parent) : QWidget(parent), form_(form) {
    setFont(JapaneseUiFont());
    subscription_ = form_.Subscribe([this](FormEvent e) { OnFormEvent(e); });
    setWindowTitle(Q(form_.Caption()));
    ActivationOrder().insert(ActivationOrder().begin(), this);
    if (form_.Visible()) OnFormEvent(FormEvent::Shown);
}

FormView::~FormView() {
    Forget(this);
    form_.Unsubscribe(subscription_);
}

FormView* FormView::Foremost(const FormView* besides) {
    const auto& order = ActivationOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (*it != besides && (*it)->isVisible() && !(*it)->isMinimized()) return *it;
    return nullptr;
}

void FormView::TakeFocus() {
    activateWindow();
    QWidget* has = focusWidget();
    if (has && has->isVisible() && has->isEnabled()) {
        // Activation gives the focus back to it once the system has activated the window.
        has->setFocus(Qt::OtherFocusReason);
        return;
    }
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* first = StartFocus()) first->setFocus(Qt::TabFocusReason);
}

void FormView::HandOnActivation() {
    QWidget* modal = QApplication::activeModalWidget();
    FormView* next = Foremost(this);
    if (!next || (modal && modal != next)) return;
    next->TakeFocus();
}

void FormView::Invoke(const std::function<void()>& handler) { form_.Loop().Invoke(handler); }

bool FormView::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        Forget(this);
        ActivationOrder().push_back(this);
    }
    // A push button outside a toolkit dialog lets Enter pass up to its window; a Windows
    // dialog presses the button that has the focus, else its default button. Escape, which no
    // control took, is the window's.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && plain) {
            auto* button = qobject_cast<QPushButton*>(focusWidget());
            if (!button || !isAncestorOf(button)) button = DefaultButton();
            if (button && button->isEnabled() && button->isVisible()) {
                key->accept();
                button->click();
                return true;
            }
        }
        if (key->key() == Qt::Key_Escape && plain) {
            key->accept();
            EscapePressed();
            return true;
        }
    }
    return QWidget::event(event);
}

void FormView::closeEvent(QCloseEvent* event) {
    event->ignore();
    CloseBox();
}

void FormView::CloseBox() {
    // The model decides; it hides the window when the close is allowed.
    Invoke([this] { form_.Close(); });
}

QWidget* FormView::FirstFocus() {
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this))
            return w;
    }
    return nullptr;
}

QWidget* FormView::StartFocus() {
    if (QWidget* chosen = InitialFocus()) return chosen;
    return FirstFocus();
}

void FormView::FocusFirst() {
    // The focus frame shows from the start, as when the operator has tabbed there; a click
    // hides it again, as on Windows.
    setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget* chosen = InitialFocus();
    // A control the view gave the focus itself while it showed keeps it.
    if (!chosen && focusWidget() && isAncestorOf(focusWidget())) return;
    if (!chosen) chosen = FirstFocus();
    if (!chosen) return;
    chosen->setFocus(Qt::TabFocusReason);
    // An edit is entered as by Tab, its text selected, so that what is typed replaces it; the
    // edit would do so itself only if the window were active already.
    if (auto* edit = qobject_cast<QLineEdit*>(chosen)) edit->selectAll();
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
            // The system activates it later; until then it is already the one that counts.
            Forget(this);
            ActivationOrder().push_back(this);
            FocusFirst();
            break;
        case FormEvent::Hidden: {
            const bool wasActive = isActiveWindow();
            hide();
            if (wasActive || !QApplication::activeWindow()) HandOnActivation();
            break;
        }
        case FormEvent::Changed: {
            setWindowTitle(Q(form_.Caption()));
            Refresh();
            // The control that had the focus may have gone; the keyboard keeps a place.
            QWidget* has = focusWidget();
            if (isActiveWindow() && (!has || !has->isEnabled() || !has->isVisible()))
                if (QWidget* first = StartFocus()) first->setFocus(Qt::TabFocusReason);
            break;
        }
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
