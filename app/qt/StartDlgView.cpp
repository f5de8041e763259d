#include "StartDlgView.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "platform/ui/qt/FixedWindow.h"
#include "RouterPicture.h"
#include "platform/ui/qt/WrappedText.h"
#include "app/uStartDlg.h"
#include "platform/ui/qt/QtText.h"

namespace {

// What is installed: two lines' place as designed; with a long file name it may reach from the
// top of the window to a little above the preparation text, which starts at 84.
constexpr QRect kWelcomeMsg1(76, 20, 253, 47);
constexpr int kWelcomeMsg1Top = 12;
constexpr int kWelcomeMsg1Bottom = 76;

WrappedText* Message(QWidget* parent, const char* name, QRect place) {
    auto* label = new WrappedText(parent);
    label->setObjectName(name);
    label->setFont(PixelFont(parent, 13));
    label->setGeometry(place);
    return label;
}

}  // namespace

QString FitName(const QFont& font, int width, int height, const QString& text, const QString& name) {
    const int at = name.isEmpty() ? -1 : text.indexOf(name);
    WrappedText probe;
    probe.setFont(font);
    probe.resize(width, height);
    probe.setText(text);
    if (at < 0 || probe.neededHeight() <= height) return text;
    // Shortened in the middle: the start of the name and its extension are what tell it apart.
    const QString ellipsis(QChar(0x2026));
    for (int keep = name.size() - 1; keep >= 2; --keep) {
        int head = (keep + 1) / 2, tail = keep / 2;
        // A character outside the basic plane is never cut in two.
        if (name.at(head - 1).isHighSurrogate()) ++head, --tail;
        if (tail > 0 && name.at(name.size() - tail).isLowSurrogate()) --tail;
        QString shortened = text;
        shortened.replace(at, name.size(), name.left(head) + ellipsis + name.right(tail));
        probe.setText(shortened);
        if (probe.neededHeight() <= height) return shortened;
    }
    return text;
}

StartDlgView::StartDlgView(TStartDlg& model, QWidget* parent) : FormView(model, parent), model_(model) {
    MakeFixedWindow(this, 340, 183);
    setObjectName("TStartDlg");

    routerIcon_ = new QLabel(this);
    routerIcon_->setObjectName("RouterIcon");
    routerIcon_->setGeometry(24, 30, 32, 32);
    routerIcon_->setScaledContents(true);

    welcomeMsg1_ = Message(this, "welcomeMsg1", kWelcomeMsg1);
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
    const QString text = Q(model_.welcomeMsg1());
    QString name = Q(model_.ReleaseFile());
    if (name.isEmpty() || !text.contains(name)) name = Q(model_.PatchFile());
    const QString shown = FitName(welcomeMsg1_->font(), kWelcomeMsg1.width(), kWelcomeMsg1Bottom - kWelcomeMsg1Top,
                                  text, name);
    welcomeMsg1_->setText(shown);
    // Where the name had to be shortened, the whole text is a hover away.
    welcomeMsg1_->setToolTip(shown == text ? QString() : text);
    // The place designed for two lines, grown upwards for the third and fourth line that a long
    // release or patch file name takes, so that a gap stays above the preparation text.
    const int height = std::max(kWelcomeMsg1.height(), welcomeMsg1_->neededHeight());
    const int top = std::min(kWelcomeMsg1.top(), kWelcomeMsg1Bottom - height);
    welcomeMsg1_->setGeometry(kWelcomeMsg1.left(), top, kWelcomeMsg1.width(), height);
    welcomeMsg2_->setText(Q(model_.welcomeMsg2()));
    if (!model_.RouterIcon().empty() && routerIcon_->pixmap().isNull())
        routerIcon_->setPixmap(RouterPicture(model_.RouterIcon(), 64));
}
