#include "StatusDlgView.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>

#include "platform/ui/qt/FixedWindow.h"
#include "platform/ui/qt/QtText.h"

namespace {

// The step marker: a small filled triangle pointing at the step caption.
QPixmap MarkerPicture() {
    QPixmap pm(8, 8);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 160));
    const QPointF points[3] = {QPointF(1, 0), QPointF(8, 4), QPointF(1, 8)};
    p.drawPolygon(points, 3);
    return pm;
}

QLabel* Caption(QWidget* parent, const char* text, int left, int top) {
    auto* label = new QLabel(Q(text), parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

}  // namespace

StatusDlgView::StatusDlgView(TStatusDlg& model, QWidget* parent) : FormView(model, parent), model_(model) {
    setObjectName("TStatusDlg");
    MakeFixedWindow(this, 340, 383);

    Caption(this, TStatusDlg::kLabel7, 74, 8);
    Caption(this, TStatusDlg::kLabel1, 76, 30);
    Caption(this, TStatusDlg::kLabel2, 76, 48);
    Caption(this, TStatusDlg::kLabel4, 76, 66);
    Caption(this, TStatusDlg::kLabel5, 76, 84);
    Caption(this, TStatusDlg::kLabel6, 76, 102);
    const QPixmap marker = MarkerPicture();
    for (int i = 0; i < 5; ++i) {
        Image[i] = new QLabel(this);
        Image[i]->setObjectName(QString("Image%1").arg(i + 1));
        Image[i]->setGeometry(44, 32 + 18 * i, 8, 8);
        Image[i]->setPixmap(marker);
    }

    StatusText = new QPlainTextEdit(this);
    StatusText->setObjectName("StatusText");
    StatusText->setGeometry(8, 128, 323, 217);
    StatusText->setReadOnly(true);
    StatusText->setLineWrapMode(QPlainTextEdit::NoWrap);
    StatusText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StatusText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono("Monospace");
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(12);
    StatusText->setFont(mono);

    bExit = new QPushButton(Q(TStatusDlg::kbExit), this);
    bExit->setObjectName("bExit");
    bExit->setGeometry(244, 352, 89, 27);
    connect(bExit, &QPushButton::clicked, this, [this] { Invoke([this] { model_.bExitClick(); }); });
    Refresh();
}

void StatusDlgView::Refresh() {
    for (int i = 0; i < 5; ++i) Image[i]->setVisible(model_.ImageVisible(i + 1));
    bExit->setEnabled(model_.bExitEnabled());
    // The model only ever appends: add what is new and keep the newest text in view.
    const std::string& text = model_.StatusTextView();
    if (text.size() < shownBytes_) {
        StatusText->setPlainText(QtLines(text));
    } else if (text.size() > shownBytes_) {
        // A CR LF may have been split between two appends; never leave a lone CR behind.
        std::size_t from = shownBytes_;
        std::size_t upTo = text.size();
        if (text[upTo - 1] == '\r') --upTo;
        if (upTo > from) {
            StatusText->moveCursor(QTextCursor::End);
            StatusText->insertPlainText(QtLines(text.substr(from, upTo - from)));
            from = upTo;
        }
        shownBytes_ = from;
    }
    StatusText->moveCursor(QTextCursor::End);
    StatusText->ensureCursorVisible();
}

void StatusDlgView::showEvent(QShowEvent* event) {
    FormView::showEvent(event);
    if (QScreen* screen = QApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}
