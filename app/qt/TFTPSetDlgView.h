#pragma once
// The TFTP server settings window on screen: the time-out and retry edits, OK and Cancel.

#include "app/TFTPSetDlg.h"
#include "app/TFTPSetDlgLayout.h"
#include "platform/ui/qt/SpecView.h"

class TFTPSetDlgView : public SpecView {
public:
    explicit TFTPSetDlgView(TTFTPSet& model, QWidget* parent = nullptr)
        : SpecView(model, TFTPSetDlgLayout(), TFTPSetDlgBinding(model), parent) {}
};
