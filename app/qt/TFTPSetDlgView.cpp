/*
 * Shows the TFTP time-out and retry count as two text edits with OK and Cancel buttons. Typing is
 * passed to the model as text through Invoke, with no check of the number here. Refresh writes the
 * model's texts back into the edits, so the model's values are what the window shows.
 */
#include "TFTPSetDlgView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/qt/FixedWindow.h"
#include "app/TFTPSetDlg.h"
#include "platform/ui/qt/QtText.h"

TFTPSetDlgView::TFTPSetDlgView(TTFTPSet& model, QWidget* parent) : FormView(model, parent), model_(model) {
    MakeFixedWindow(this, 192, 88);
    setObjectName("TTFTPSet");

    // The labels are kept in locals because nothing changes them later; the window owns them.
    auto* label1 = new QLabel(Q(TTFTPSet::kLabel1), this);
    label1->move(8, 8);
    label1->adjustSize();
    auto* label2 = new QLabel(Q(TTFTPSet::kLabel2), this);
    label2->move(8, 32);
    label2->adjustSize();

    timeout_ = new QLineEdit(this);
    timeout_->setObjectName("Timeout");
    timeout_->setGeometry(92, 4, 85, 20);
    // Only typing raises textEdited, so setText in Refresh does not call SetTimeout again.
    connect(timeout_, &QLineEdit::textEdited, this,
            [this](const QString& text) { Invoke([this, t = S(text)] { model_.SetTimeout(t); }); });
    retry_ = new QLineEdit(this);
    retry_->setObjectName("Retry");
    retry_->setGeometry(92, 28, 85, 20);
    connect(retry_, &QLineEdit::textEdited, this,
            [this](const QString& text) { Invoke([this, t = S(text)] { model_.SetRetry(t); }); });

    okBtn_ = new QPushButton(Q(TTFTPSet::kOKBtn), this);
    okBtn_->setObjectName("OKBtn");
    okBtn_->setGeometry(17, 56, 75, 25);
    connect(okBtn_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.OKBtnClick(); }); });
    cancelBtn_ = new QPushButton(Q(TTFTPSet::kCancelBtn), this);
    cancelBtn_->setObjectName("CancelBtn");
    cancelBtn_->setGeometry(101, 56, 75, 25);
    connect(cancelBtn_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.CancelBtnClick(); }); });

    // Needs both edits to exist, and fills them with the model's current values.
    Refresh();
}

void TFTPSetDlgView::Refresh() {
    const QString timeout = Q(model_.Timeout()), retry = Q(model_.Retry());
    // Each edit is compared first, because setText on an unchanged text would move the cursor to
    // its end.
    if (timeout_->text() != timeout) timeout_->setText(timeout);
    if (retry_->text() != retry) retry_->setText(retry);
}
