/*
 * Shows the connection window and passes its input to the model, which holds the state. Clicks and
 * edits go through Invoke to model methods; Refresh then sets captions, selection, enabled state
 * and address from the model. Key presses in the address edit take a detour through eventFilter,
 * where the model can reject a character before the edit sees it. Focus moves on a request
 * counter: the view remembers the last count it served and acts when the model's count differs.
 */
#include "SelectDlgView.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/qt/FixedWindow.h"
#include "app/uSelectDlg.h"
#include "platform/ui/qt/QtText.h"

namespace {

// The place is relative to the parent, which also owns the button.
QPushButton* Button(QWidget* parent, const char* name, const char* caption, QRect place) {
    auto* b = new QPushButton(Q(caption), parent);
    b->setObjectName(name);
    b->setGeometry(place);
    return b;
}

// The character a key press types, as the model's key handler sees it: Enter as CR, Backspace
// as BS, a printable character as itself (0x7F for one outside ASCII, which the model drops);
// -1 for keys that type nothing (arrows, Delete, Tab, shortcuts), which the edit handles.
int TypedCharacter(const QKeyEvent* e) {
    // Combinations such as Ctrl+V stay with the edit, so the model's key handler does not see
    // pasted text; it arrives through textEdited instead.
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return -1;
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return '\r';
        case Qt::Key_Backspace: return '\b';
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape: return -1;
        default: break;
    }
    const QString text = e->text();
    if (text.isEmpty()) return -1;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return -1;
    // '~' (0x7E) is the last character passed as itself; 'é' (0xE9), or a text of more than one
    // unit, becomes 0x7F.
    if (text.size() != 1 || text[0].unicode() > 0x7E) return 0x7F;
    return text[0].toLatin1();
}

}  // namespace

SelectDlgView::SelectDlgView(TSelectDlg& model, QWidget* parent) : FormView(model, parent), model_(model) {
    MakeFixedWindow(this, 340, 183);
    setObjectName("TSelectDlg");

    label1_ = new QLabel(this);
    label1_->setObjectName("Label1");
    label1_->move(10, 12);

    radioGroup_ = new QGroupBox(Q(TSelectDlg::kRadioGroup), this);
    radioGroup_->setObjectName("RadioGroup");
    radioGroup_->setGeometry(10, 38, 317, 75);
    for (int i = 0; i < 2; ++i) {
        items_[i] = new QRadioButton(Q(model_.RadioGroup.Items[i]), radioGroup_);
        items_[i]->setGeometry(12, 18 + 26 * i, 190, 20);
        // clicked comes from the operator and not from setChecked, so the selection Refresh makes
        // does not call the model again. The index is captured by value because the loop variable
        // is gone by then.
        connect(items_[i], &QRadioButton::clicked, this, [this, i] { Invoke([this, i] { model_.SelectRadioGroup(i); }); });
    }

    // Over the group's area, beside the serial item.
    bSerialConf_ = Button(this, "bSerialConf", TSelectDlg::kbSerialConf, QRect(224, 82, 89, 23));
    // The button is a sibling of the group box, not its child, so it has to lie above the box to
    // be seen and clicked.
    bSerialConf_->raise();
    connect(bSerialConf_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.bSerialConfClick(); }); });

    label2_ = new QLabel(this);
    label2_->setObjectName("Label2");
    label2_->move(12, 126);

    eIPAddr_ = new QLineEdit(this);
    eIPAddr_->setObjectName("eIPAddr");
    eIPAddr_->setGeometry(162, 122, 165, 20);
    eIPAddr_->setMaxLength(TSelectDlg::kMaxAddressLength);
    // An address is typed in plain ASCII: no input method composing in the field.
    eIPAddr_->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The filter sees each key press before the edit does, which is what lets the model suppress
    // it.
    eIPAddr_->installEventFilter(this);
    connect(eIPAddr_, &QLineEdit::textEdited, this,
            [this](const QString& text) { Invoke([this, t = S(text)] { model_.SeteIPAddr(t); }); });

    bReturn_ = Button(this, "bReturn", TSelectDlg::kbReturn, QRect(10, 154, 89, 23));
    connect(bReturn_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.bReturnClick(); }); });
    bOK_ = Button(this, "bOK", TSelectDlg::kbOK, QRect(125, 154, 89, 23));
    connect(bOK_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.bOKClick(); }); });
    bCancel_ = Button(this, "bCancel", TSelectDlg::kbCancel, QRect(240, 154, 89, 23));
    connect(bCancel_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.bCancelClick(); }); });

    // Requests counted before this view existed are taken as served; otherwise the Refresh below
    // could activate the window during construction.
    focusRequestsSeen_ = model_.eIPAddrFocusRequests();
    Refresh();
}

void SelectDlgView::Refresh() {
    label1_->setText(Q(model_.Label1()));
    label1_->adjustSize();
    label2_->setText(Q(model_.Label2()));
    label2_->adjustSize();
    for (int i = 0; i < 2; ++i) items_[i]->setChecked(model_.RadioGroup.ItemIndex == i);
    bSerialConf_->setEnabled(model_.bSerialConfEnabled());
    const QString address = Q(model_.eIPAddr());
    // Rewriting an unchanged text would move the operator's cursor.
    if (eIPAddr_->text() != address) eIPAddr_->setText(address);
    // While the router is being asked, nothing here takes input.
    setEnabled(!model_.Checking());
    // Comes after setEnabled, since a disabled widget cannot take the focus. With 2 seen and 3 in
    // the model, the focus moves once, and later refreshes leave it alone until the count changes
    // again.
    if (model_.eIPAddrFocusRequests() != focusRequestsSeen_) {
        focusRequestsSeen_ = model_.eIPAddrFocusRequests();
        activateWindow();
        eIPAddr_->setFocus(Qt::OtherFocusReason);
        if (model_.eIPAddrSelectAll()) eIPAddr_->selectAll();
    }
}

// Returning false lets the edit handle the key; returning true swallows it.
bool SelectDlgView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == eIPAddr_ && event->type() == QEvent::KeyPress) {
        const int typed = TypedCharacter(static_cast<QKeyEvent*>(event));
        if (typed < 0) return false;
        // TypedCharacter returns at most 0x7F here, so the value fits a char of either signedness.
        char key = static_cast<char>(typed);
        // The model works on this local key and sets it to zero to reject it. Any other value lets
        // the edit process the original event, so a character the model replaced would not be what
        // gets typed.
        Invoke([this, &key] { model_.eIPAddrKeyPress(key); });
        return key == 0;
    }
    return FormView::eventFilter(watched, event);
}

void SelectDlgView::mousePressEvent(QMouseEvent* event) {
    // Only the window's own area, not a control on it.
    const QPoint at = event->position().toPoint();
    // A label ignores mouse presses, so a click on it travels up to the window as well; childAt
    // tells it apart from a click on the bare area.
    if (!childAt(at)) {
        const Qt::KeyboardModifiers m = event->modifiers();
        TShiftState shift;
        shift.Shift = m & Qt::ShiftModifier;
        shift.Ctrl = m & Qt::ControlModifier;
        shift.Alt = m & Qt::AltModifier;
        Invoke([this, shift, at] { model_.FormMouseDown(shift, at.x(), at.y()); });
    }
    FormView::mousePressEvent(event);
}
