#pragma once
// The connection window on screen: the control path, the serial settings button, the router's
// address, and Back, OK and Cancel. Keys typed into the address and clicks on the window's own
// area go to the model, which decides what passes.

#include "app/uSelectDlg.h"
#include "app/uSelectDlgLayout.h"
#include "platform/ui/qt/SpecView.h"

class SelectDlgView : public SpecView {
public:
    explicit SelectDlgView(TSelectDlg& model, QWidget* parent = nullptr)
        : SpecView(model, SelectDlgLayout(), SelectDlgBinding(model), parent) {}
};
