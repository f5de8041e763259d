#include "platform/ui/qt/FormView.h"

#include <QCloseEvent>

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

void FormView::closeEvent(QCloseEvent* event) {
    // The model decides; it hides the window when the close is allowed.
    event->ignore();
    Invoke([this] { form_.Close(); });
}

void FormView::OnFormEvent(FormEvent e) {
    switch (e) {
        case FormEvent::Shown:
            setWindowTitle(Q(form_.Caption()));
            setWindowModality(form_.Modal() ? Qt::ApplicationModal : Qt::NonModal);
            Refresh();
            show();
            raise();
            activateWindow();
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
            break;
    }
}
