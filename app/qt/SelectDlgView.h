#pragma once
// The connection window on screen: the control path, the serial settings button, the router's
// address, and Back, OK and Cancel. Keys typed into the address and clicks on the window's own
// area go to the model, which decides what passes.

#include "platform/ui/qt/FormView.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TSelectDlg;

class SelectDlgView : public FormView {
    Q_OBJECT
public:
    explicit SelectDlgView(TSelectDlg& model, QWidget* parent = nullptr);

    QLabel* Label1() const { return label1_; }
    QLabel* Label2() const { return label2_; }
    QGroupBox* RadioGroup() const { return radioGroup_; }
    QRadioButton* RadioItem(int index) const { return items_[index]; }
    QPushButton* bSerialConf() const { return bSerialConf_; }
    QLineEdit* eIPAddr() const { return eIPAddr_; }
    QPushButton* bReturn() const { return bReturn_; }
    QPushButton* bOK() const { return bOK_; }
    QPushButton* bCancel() const { return bCancel_; }

protected:
    void Refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TSelectDlg& model_;
    QLabel* label1_;
    QLabel* label2_;
    QGroupBox* radioGroup_;
    QRadioButton* items_[2];
    QPushButton* bSerialConf_;
    QLineEdit* eIPAddr_;
    QPushButton* bReturn_;
    QPushButton* bOK_;
    QPushButton* bCancel_;
    int focusRequestsSeen_ = 0;
};
