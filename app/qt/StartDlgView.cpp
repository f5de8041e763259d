#include "StartDlgView.h"

#include <algorithm>

#include "RouterPicture.h"
#include "platform/ui/qt/WrappedText.h"
#include "app/uStartDlg.h"
#include "platform/ui/qt/QtText.h"

namespace {

// What is installed: with a long file name it may reach from the top of the window to a
// little above the preparation text, which starts at 84.
QRect WelcomeMsg1Place() {
    const Rect& r = StartDlgLayout().Find("welcomeMsg1")->place;
    return {r.left, r.top, r.width, r.height};
}
constexpr int kWelcomeMsg1Top = 12;
constexpr int kWelcomeMsg1Bottom = 76;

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

StartDlgView::StartDlgView(TStartDlg& model, QWidget* parent)
    : SpecView(model, StartDlgLayout(), StartDlgBinding(model), parent), model_(model) {
    Refresh();
}

QPixmap StartDlgView::Picture(const std::string& name, QSize) {
    // Drawn at twice the size shown, so that it stays sharp when scaled.
    return RouterPicture(name, 64);
}

void StartDlgView::Refresh() {
    SpecView::Refresh();
    auto* welcomeMsg1 = Control<WrappedText>("welcomeMsg1");
    const QString text = Q(model_.welcomeMsg1());
    QString name = Q(model_.ReleaseFile());
    if (name.isEmpty() || !text.contains(name)) name = Q(model_.PatchFile());
    const QRect designed = WelcomeMsg1Place();
    const QString shown = FitName(welcomeMsg1->font(), designed.width(), kWelcomeMsg1Bottom - kWelcomeMsg1Top,
                                  text, name);
    welcomeMsg1->setText(shown);
    // Where the name had to be shortened, the whole text is a hover away.
    welcomeMsg1->setToolTip(shown == text ? QString() : text);
    // The place designed for two lines, grown upwards for the third and fourth line that a long
    // release or patch file name takes, so that a gap stays above the preparation text.
    const int height = std::max(designed.height(), welcomeMsg1->neededHeight());
    const int top = std::min(designed.top(), kWelcomeMsg1Bottom - height);
    welcomeMsg1->setGeometry(designed.left(), top, designed.width(), height);
}
