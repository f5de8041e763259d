/*
 * Lays out the package window at fixed pixel positions and ties its controls to the model. An edit
 * or a click goes through Invoke to a model method; in the other direction, Refresh copies the
 * model's path into the edit. The controls are children of the window, so Qt deletes them with it.
 */
#include "ProductDlgView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/qt/FixedWindow.h"
#include "app/uProductDlg.h"
#include "platform/ui/qt/QtText.h"

ProductDlgView::ProductDlgView(TProductDlg& model, QWidget* parent) : FormView(model, parent), model_(model) {
    MakeFixedWindow(this, 296, 119);
    setObjectName("TProductDlg");

    label1_ = new QLabel(Q(TProductDlg::kLabel1), this);
    label1_->setWordWrap(true);
    label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The text runs to three lines in this font; the label grows downwards, as an auto-sized
    // label does, and stops short of the path edit.
    label1_->setGeometry(10, 4, 243, 54);

    label2_ = new QLabel(Q(TProductDlg::kLabel2), this);
    label2_->move(9, 64);
    label2_->adjustSize();

    eInfFilePath_ = new QLineEdit(this);
    eInfFilePath_->setObjectName("eInfFilePath");
    eInfFilePath_->setGeometry(58, 60, 173, 20);
    // textEdited fires for the operator's typing but not for setText, so the path Refresh writes
    // is not sent back to the model as an edit.
    connect(eInfFilePath_, &QLineEdit::textEdited, this,
            [this](const QString& text) { Invoke([this, t = S(text)] { model_.SeteInfFilePath(t); }); });

    bRef_ = new QPushButton(Q(TProductDlg::kbRef), this);
    bRef_->setObjectName("bRef");
    bRef_->setGeometry(240, 60, 47, 21);
    connect(bRef_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.bRefClick(); }); });

    next_ = new QPushButton(Q(TProductDlg::kNext), this);
    next_->setObjectName("Next");
    next_->setGeometry(10, 90, 101, 23);
    connect(next_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.NextClick(); }); });

    exit_ = new QPushButton(Q(TProductDlg::kExit), this);
    exit_->setObjectName("Exit");
    exit_->setGeometry(186, 90, 101, 23);
    connect(exit_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.ExitClick(); }); });

    // Must come after the edit is created, as Refresh uses it; it shows the path the model was
    // built with.
    Refresh();
}

void ProductDlgView::Refresh() {
    // The path also changes without typing, as when bRefClick stores a picked file.
    const QString path = Q(model_.eInfFilePath());
    // Rewriting an unchanged text would move the operator's cursor.
    if (eInfFilePath_->text() != path) eInfFilePath_->setText(path);
}
