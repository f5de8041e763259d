/*
 * Shows the serial port settings as five drop-down lists and a radio group, each mirroring a pick
 * list in the model. List and the button group report a choice to the model's Pick by position, so
 * widget indexes and model indexes must stay the same. Refresh goes the other way and selects what
 * the model's ItemIndex names. Items are read from the model once, at construction; Refresh
 * updates only the selection.
 */
#include "SerialSetDlgView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/qt/FixedWindow.h"
#include "app/uSerialSetDlg.h"
#include "platform/ui/qt/QtText.h"

namespace {

// Positions are relative to the parent, and the size follows the text.
QLabel* Label(QWidget* parent, const char* text, QPoint at) {
    auto* l = new QLabel(Q(text), parent);
    l->move(at);
    l->adjustSize();
    return l;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* caption, QRect place) {
    auto* g = new QGroupBox(Q(caption), parent);
    g->setObjectName(name);
    g->setGeometry(place);
    return g;
}

}  // namespace

// The lambda keeps a reference to the pick list, so the list has to outlive the combo box; the
// callers pass members of the model.
QComboBox* SerialSetDlgView::List(QWidget* parent, const char* name, PickList& list, QRect place) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(false);
    // The first item added to an empty combo box becomes current, so the box shows item 0 until
    // Refresh applies the model's index.
    for (const std::string& item : list.Items) c->addItem(Q(item));
    c->setGeometry(place);
    // activated fires for the operator's choice, even of the item already current, but not for
    // setCurrentIndex, so Refresh does not trigger Pick.
    connect(c, &QComboBox::activated, this,
            [this, &list](int index) { Invoke([this, &list, index] { model_.Pick(list, index); }); });
    return c;
}

SerialSetDlgView::SerialSetDlgView(TSerialSetDlg& model, QWidget* parent) : FormView(model, parent), model_(model) {
    MakeFixedWindow(this, 255, 269);
    setObjectName("TSerialSetDlg");

    Label(this, TSerialSetDlg::kLabel1, QPoint(10, 14));
    cmbPort_ = List(this, "cmbPort", model_.cmbPort, QRect(48, 12, 93, 21));

    QGroupBox* speed = Group(this, "SpeedBox", TSerialSetDlg::kSpeedBox, QRect(10, 46, 131, 47));
    // Placed relative to the group box: (10, 21) inside a box at (10, 46) is (20, 67) in the
    // window.
    cmbSpeed_ = List(speed, "cmbSpeed", model_.cmbSpeed, QRect(10, 21, 111, 20));

    QGroupBox* line = Group(this, "LineBox", TSerialSetDlg::kLineBox, QRect(10, 106, 131, 115));
    Label(line, TSerialSetDlg::kDataLabel, QPoint(6, 24));
    cmbData_ = List(line, "cmbData", model_.cmbData, QRect(68, 20, 57, 21));
    Label(line, TSerialSetDlg::kParityLabel, QPoint(6, 54));
    cmbParity_ = List(line, "cmbParity", model_.cmbParity, QRect(68, 50, 57, 21));
    Label(line, TSerialSetDlg::kStopLabel, QPoint(6, 84));
    cmbStop_ = List(line, "cmbStop", model_.cmbStop, QRect(68, 80, 57, 21));

    rgFlow_ = Group(this, "rgFlow", TSerialSetDlg::kFlowBox, QRect(156, 106, 89, 115));
    flowItems_ = new QButtonGroup(this);
    for (int i = 0; i < static_cast<int>(model_.rgFlow.Items.size()); ++i) {
        auto* item = new QRadioButton(Q(model_.rgFlow.Items[i]), rgFlow_);
        // Rows are 23 apart; a fourth would run from 89 to 109, the last that fits the box's
        // height of 115.
        item->setGeometry(8, 20 + 23 * i, 78, 20);
        // The item's index serves as its button id, which idClicked reports and FlowItem and
        // Refresh look up.
        flowItems_->addButton(item, i);
    }
    connect(flowItems_, &QButtonGroup::idClicked, this,
            [this](int index) { Invoke([this, index] { model_.Pick(model_.rgFlow, index); }); });

    button1_ = new QPushButton(Q(TSerialSetDlg::kButton1), this);
    button1_->setObjectName("Button1");
    button1_->setGeometry(10, 236, 89, 23);
    connect(button1_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.Button1Click(); }); });
    button2_ = new QPushButton(Q(TSerialSetDlg::kButton2), this);
    button2_->setObjectName("Button2");
    button2_->setGeometry(156, 236, 89, 23);
    connect(button2_, &QPushButton::clicked, this, [this] { Invoke([this] { model_.Button2Click(); }); });

    Refresh();
}

// Null for an index without an item. The cast holds because the constructor adds only radio
// buttons to the group.
QRadioButton* SerialSetDlgView::FlowItem(int index) const {
    return static_cast<QRadioButton*>(flowItems_->button(index));
}

void SerialSetDlgView::Refresh() {
    const std::pair<QComboBox*, const PickList*> lists[] = {{cmbPort_, &model_.cmbPort},
                                                            {cmbSpeed_, &model_.cmbSpeed},
                                                            {cmbData_, &model_.cmbData},
                                                            {cmbParity_, &model_.cmbParity},
                                                            {cmbStop_, &model_.cmbStop}};
    // An ItemIndex of -1 leaves the box with nothing selected.
    for (const auto& [box, list] : lists)
        if (box->currentIndex() != list->ItemIndex) box->setCurrentIndex(list->ItemIndex);
    // An index with no button leaves the radio buttons as they are.
    if (QAbstractButton* b = flowItems_->button(model_.rgFlow.ItemIndex)) b->setChecked(true);
}
