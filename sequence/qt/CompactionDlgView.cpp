/*
 * Builds the flash wait window at a fixed size and fills its labels from the model through
 * Refresh, first at the end of construction and then whenever Refresh is called.
 */
#include "CompactionDlgView.h"

#include <QApplication>
#include <QScreen>

#include "platform/ui/qt/FixedWindow.h"
#include "platform/ui/qt/QtText.h"

CompactionDlgView::CompactionDlgView(TCompactionDlg& model, QWidget* parent) : FormView(model, parent), model_(model) {
    setObjectName("TCompactionDlg");
    MakeFixedWindow(this, 366, 72);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    // Two lines of the Japanese font need more than the 24 pixels designed; the gap above the
    // times takes it.
    Label1->setGeometry(20, 10, 327, 34);
    Label1->setWordWrap(true);
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(20, 48, 140, 16);
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");
    Label3->setGeometry(168, 48, 190, 16);
    // Must follow the creation of all three labels, because Refresh dereferences them.
    Refresh();
}

void CompactionDlgView::Refresh() {
    Label1->setText(Q(model_.Label1()));
    Label2->setText(Q(model_.Label2()));
    Label3->setText(Q(model_.Label3()));
}

void CompactionDlgView::showEvent(QShowEvent* event) {
    FormView::showEvent(event);
    // Centred at each show: on an available area of 1920 x 1040 at the origin, (959, 519) less
    // (182, 35) puts the corner at (777, 484).
    if (QScreen* screen = QApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}
