#include "StartDlgView.h"

#include <QLabel>
#include <QPushButton>

#include "FixedWindow.h"
#include "RouterPicture.h"
#include "WrappedText.h"
#include "app/uStartDlg.h"
#include "platform/ui/qt/QtText.h"

namespace {

WrappedText* Message(QWidget* parent, const char* name, QRect place) {
    auto* label = new WrappedText(parent);
    label->setObjectName(name);
    label->setFont(PixelFont(parent, 13));
    label->setGeometry(place);
    return label;
}

}  // namespace

StartDlgView::StartDlgView(TStartDlg& model, QWidget* parent) : FormView(model, parent), model_(model) {
    MakeFixedWindow(this, 340, 183);
    setObjectName("TStartDlg");

    routerIcon_ = new QLabel(this);
    routerIcon_->setObjectName("RouterIcon");
    routerIcon_->setGeometry(24, 30, 32, 32);
    routerIcon_->setScaledContents(true);

    welcomeMsg1_ = Message(this, "welcomeMsg1", QRect(76, 20, 253, 47));
    // Four lines of the preparation text need a little more than the 55 pixels designed for
    // them; the room above the buttons takes it.
    welcomeMsg2_ = Message(this, "welcomeMsg2", QRect(20, 84, 309, 66));

    bReturn_ = new QPushButton(Q(TStartDlg::kbReturn), this);
    bReturn_->setObjectName("bReturn");
    bReturn_->setGeometry(10, 154, 89, 23);
    connect(bReturn_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.bReturnClick(); }); });

    bOK_ = new QPushButton(Q(TStartDlg::kbOK), this);
    bOK_->setObjectName("bOK");
    bOK_->setGeometry(125, 154, 89, 23);
    connect(bOK_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.bOKClick(); }); });

    bCancel_ = new QPushButton(Q(TStartDlg::kbCancel), this);
    bCancel_->setObjectName("bCancel");
    bCancel_->setGeometry(240, 154, 89, 23);
    connect(bCancel_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.bCancelClick(); }); });

    Refresh();
}

void StartDlgView::Refresh() {
    welcomeMsg1_->setText(Q(model_.welcomeMsg1()));
    welcomeMsg2_->setText(Q(model_.welcomeMsg2()));
    if (!model_.RouterIcon().empty() && routerIcon_->pixmap().isNull())
        routerIcon_->setPixmap(RouterPicture(model_.RouterIcon(), 64));
}
