#pragma once
// The serial port settings window on screen: the port, speed and line lists, the flow-control
// group, OK and Cancel.

#include "app/uSerialSetDlg.h"
#include "app/uSerialSetDlgLayout.h"
#include "platform/ui/qt/SpecView.h"

class SerialSetDlgView : public SpecView {
public:
    explicit SerialSetDlgView(TSerialSetDlg& model, QWidget* parent = nullptr)
        : SpecView(model, SerialSetDlgLayout(), SerialSetDlgBinding(model), parent) {}
};
