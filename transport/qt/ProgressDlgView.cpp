#include "ProgressDlgView.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <climits>

#include "platform/ui/qt/JapaneseFont.h"
#include "platform/ui/qt/QtText.h"

ProgressDlgView::ProgressDlgView(TProgressDlg& model, QWidget* parent)
    : FormView(model, parent), model_(model) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(345, 110);
    QFont font = JapaneseUiFont();
    font.setFamilies({"MS PGothic", QString::fromUtf8("ＭＳ Ｐゴシック"), font.family()});
    font.setPixelSize(12);
    setFont(font);

    Label1 = new QLabel(this);
    Label1->setGeometry(36, 4, 237, 19);
    Label1->setWordWrap(true);
    Animate1 = new CopyAnimation(this);
    Animate1->setGeometry(36, 24, 272, 49);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setGeometry(36, 80, 273, 15);
    ProgressBar->setTextVisible(false);
    Refresh();
}

void ProgressDlgView::Refresh() {
    Label1->setText(Q(model_.Label1()));
    Animate1->SetActive(model_.Animate1Active());
    // The bar counts bytes. Qt's bar takes int and shows a busy bar when its range is empty,
    // so large files are shown in thousandths and an empty range as an empty bar.
    const std::int64_t min = model_.ProgressMin(), max = model_.ProgressMax(),
                       pos = model_.ProgressPosition();
    if (max <= min) {
        ProgressBar->setRange(0, 1);
        ProgressBar->setValue(0);
    } else if (max - min > INT_MAX) {
        ProgressBar->setRange(0, 1000);
        ProgressBar->setValue(static_cast<int>((pos - min) * 1000 / (max - min)));
    } else {
        ProgressBar->setRange(static_cast<int>(min), static_cast<int>(max));
        ProgressBar->setValue(static_cast<int>(pos));
    }
}

void ProgressDlgView::showEvent(QShowEvent* event) {
    FormView::showEvent(event);
    // Centred on the desktop.
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void ProgressDlgView::changeEvent(QEvent* event) {
    FormView::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow()) return;
    // While it is up, another window of the program that becomes active hands the focus back.
    // Message boxes are left alone: they must be answered first.
    QTimer::singleShot(0, this, [this] {
        QWidget* active = QApplication::activeWindow();
        if (isVisible() && active && active != this && !QApplication::activeModalWidget()) {
            raise();
            activateWindow();
        }
    });
}
