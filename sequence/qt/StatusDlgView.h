#pragma once
// The view of TStatusDlg: the step list with its marker, the router's text and the exit button.
// Beyond its table, the view draws the marker.

#include "platform/ui/qt/SpecView.h"
#include "sequence/uStatusDlg.h"
#include "sequence/uStatusDlgLayout.h"

class StatusDlgView : public SpecView {
public:
    explicit StatusDlgView(TStatusDlg& model, QWidget* parent = nullptr);

protected:
    QPixmap Picture(const std::string& name, QSize size) override;
};
