#pragma once
// The serial port settings window on screen: the port, speed and line lists, the flow-control
// group, OK and Cancel.

#include "platform/ui/qt/FormView.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TSerialSetDlg;
struct PickList;

class SerialSetDlgView : public FormView {
    Q_OBJECT
public:
    explicit SerialSetDlgView(TSerialSetDlg& model, QWidget* parent = nullptr);

    QComboBox* cmbPort() const { return cmbPort_; }
    QComboBox* cmbSpeed() const { return cmbSpeed_; }
    QComboBox* cmbData() const { return cmbData_; }
    QComboBox* cmbParity() const { return cmbParity_; }
    QComboBox* cmbStop() const { return cmbStop_; }
    QGroupBox* rgFlow() const { return rgFlow_; }
    QRadioButton* FlowItem(int index) const;
    QPushButton* Button1() const { return button1_; }
    QPushButton* Button2() const { return button2_; }

protected:
    void Refresh() override;

private:
    QComboBox* List(QWidget* parent, const char* name, PickList& list, QRect place);

    TSerialSetDlg& model_;
    QComboBox* cmbPort_;
    QComboBox* cmbSpeed_;
    QComboBox* cmbData_;
    QComboBox* cmbParity_;
    QComboBox* cmbStop_;
    QGroupBox* rgFlow_;
    QButtonGroup* flowItems_;
    QPushButton* button1_;
    QPushButton* button2_;
};
