#pragma once
// The view of TCompactionDlg: what the router is doing, since when, and for how long.

#include "sequence/uCompactionDlg.h"
#include "sequence/uCompactionDlgLayout.h"
#include "platform/ui/qt/SpecView.h"

class CompactionDlgView : public SpecView {
public:
    explicit CompactionDlgView(TCompactionDlg& model, QWidget* parent = nullptr)
        : SpecView(model, CompactionDlgLayout(), CompactionDlgBinding(model), parent) {}
};
