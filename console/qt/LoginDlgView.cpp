/*
 * Draws the login window's edits and buttons and carries the operator's input to the model, which
 * makes the decisions. Typing, key presses and clicks reach it through Invoke; Refresh copies its
 * texts, enabled states and wanted focus into the widgets. appliedFocus_ joins the two directions
 * of focus: it holds the last control reported by the operator's move or requested by the model,
 * so neither is applied a second time.
 */
#include "LoginDlgView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "console/uLoginDlg.h"
#include "platform/ui/qt/FixedWindow.h"
#include "platform/ui/qt/QtText.h"

LoginDlgView::LoginDlgView(TLoginDlg& model, QWidget* parent) : FormView(model, parent), model_(model) {
    setObjectName("TLoginDlg");
    MakeFixedWindow(this, 340, 150);

    label1_ = new QLabel(this);
    label1_->setObjectName("Label1");
    label1_->setWordWrap(true);
    label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label1_->setGeometry(12, 10, 320, 36);

    label2_ = new QLabel(Q(TLoginDlg::kLabel2), this);
    label2_->move(40, 61);
    label2_->adjustSize();
    label3_ = new QLabel(Q(TLoginDlg::kLabel3), this);
    label3_->move(40, 89);
    label3_->adjustSize();

    txtUserName_ = new QLineEdit(this);
    txtUserName_->setObjectName("txtUserName");
    txtUserName_->setGeometry(120, 57, 180, 21);
    txtUserName_->setMaxLength(TLoginDlg::kUserNameMaxLength);
    // textEdited fires for the operator's edits but not for setText, so what Refresh writes does
    // not come back to the model as typing.
    connect(txtUserName_, &QLineEdit::textEdited, this,
            [this](const QString& t) { Invoke([this, s = S(t)] { model_.SettxtUserName(s); }); });

    txtUserPass_ = new QLineEdit(this);
    txtUserPass_->setObjectName("txtUserPass");
    txtUserPass_->setGeometry(120, 85, 180, 21);
    txtUserPass_->setMaxLength(TLoginDlg::kUserPassMaxLength);
    txtUserPass_->setEchoMode(QLineEdit::Password);
    txtUserPass_->setStyleSheet("lineedit-password-character: 42");  // "*"
    connect(txtUserPass_, &QLineEdit::textEdited, this,
            [this](const QString& t) { Invoke([this, s = S(t)] { model_.SettxtUserPass(s); }); });

    for (QLineEdit* e : {txtUserName_, txtUserPass_}) e->installEventFilter(this);

    bOK_ = new QPushButton(Q(TLoginDlg::kbOK), this);
    bOK_->setObjectName("bOK");
    bOK_->setGeometry(84, 118, 75, 25);
    connect(bOK_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.bOKClick(); }); });

    bCancel_ = new QPushButton(Q(TLoginDlg::kbCancel), this);
    bCancel_->setObjectName("bCancel");
    bCancel_->setGeometry(182, 118, 75, 25);
    connect(bCancel_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.bCancelClick(); }); });

    // The operator moving the focus (mouse, Tab) is told to the model without a redraw.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus going to any other widget, or to none, leaves the model's active control as it
        // was.
        TLoginDlg::Control c = TLoginDlg::Control::None;
        if (now == txtUserName_) c = TLoginDlg::Control::txtUserName;
        else if (now == txtUserPass_) c = TLoginDlg::Control::txtUserPass;
        else if (now == bOK_) c = TLoginDlg::Control::bOK;
        else if (now == bCancel_) c = TLoginDlg::Control::bCancel;
        else return;
        model_.SetActiveControl(c);
        appliedFocus_ = static_cast<int>(c);
    });

    // Comes last because it uses every widget created above.
    Refresh();
}

// Cut before the base destructors run: a focus change while the child widgets are destroyed could
// otherwise still call the handler.
LoginDlgView::~LoginDlgView() { disconnect(focusWatch_); }

bool LoginDlgView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != txtUserName_ && watched != txtUserPass_))
        return FormView::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Return and the keypad's Enter both become '\r', the one key the model's handlers act on. A
    // key without a single ASCII character, such as an arrow, leaves 0 and goes straight to the
    // edit.
    char ch = 0;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) ch = '\r';
    else if (key->text().size() == 1 && key->text()[0].unicode() < 0x80) ch = key->text()[0].toLatin1();
    if (ch == 0) return false;
    char typed = ch;
    const bool user = watched == txtUserName_;
    // typed is captured by reference and read after Invoke, so the call must have run by then.
    // Enter comes back as 0 and stops here; 'a' comes back unchanged and the edit inserts it.
    Invoke([this, user, &typed] {
        if (user) model_.txtUserNameKeyPress(typed);
        else model_.txtUserPassKeyPress(typed);
    });
    // A swallowed key does not reach the edit.
    return typed == 0;
}

QWidget* LoginDlgView::WidgetOf(int control) const {
    switch (static_cast<TLoginDlg::Control>(control)) {
        case TLoginDlg::Control::txtUserName: return txtUserName_;
        case TLoginDlg::Control::txtUserPass: return txtUserPass_;
        case TLoginDlg::Control::bOK: return bOK_;
        case TLoginDlg::Control::bCancel: return bCancel_;
        case TLoginDlg::Control::None: break;
    }
    return nullptr;
}

void LoginDlgView::ApplyFocus() {
    const int wanted = static_cast<int>(model_.ActiveControl());
    if (wanted == appliedFocus_) return;
    // None moves nothing but is recorded too, so that asking for the earlier control again counts
    // as a new request.
    appliedFocus_ = wanted;
    if (QWidget* w = WidgetOf(wanted); w && w->isEnabled()) w->setFocus(Qt::OtherFocusReason);
}

QWidget* LoginDlgView::InitialFocus() {
    QWidget* w = WidgetOf(static_cast<int>(model_.ActiveControl()));
    return w && w->isEnabled() ? w : nullptr;
}

void LoginDlgView::Refresh() {
    label1_->setText(QtLines(model_.Label1()));
    // Rewriting an unchanged text would move the operator's cursor.
    if (txtUserName_->text() != Q(model_.txtUserName())) txtUserName_->setText(Q(model_.txtUserName()));
    if (txtUserPass_->text() != Q(model_.txtUserPass())) txtUserPass_->setText(Q(model_.txtUserPass()));
    // Enabled states go before ApplyFocus, which records a request for a disabled widget without
    // focusing it; in the reverse order a control enabled in this pass would miss its focus.
    txtUserName_->setEnabled(model_.txtUserNameEnabled());
    txtUserPass_->setEnabled(model_.txtUserPassEnabled());
    bOK_->setEnabled(model_.bOKEnabled());
    bCancel_->setEnabled(model_.bCancelEnabled());
    ApplyFocus();
}

void LoginDlgView::showEvent(QShowEvent* event) {
    FormView::showEvent(event);
    // Centred on the desktop; the focus the model asked for once the window is up.
    if (QScreen* screen = QApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
    // Forgets the last applied control, so the request is carried out on each showing even when it
    // names the same one.
    appliedFocus_ = -1;
    ApplyFocus();
}
