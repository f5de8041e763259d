#pragma once
// The view of TProgressDlg: the file's name, the copy animation and the byte bar. Beyond its
// table, the view keeps itself in front of the program's other windows while it is up.

#include "platform/ui/qt/SpecView.h"
#include "transport/uProgressDlg.h"
#include "transport/uProgressDlgLayout.h"

class ProgressDlgView : public SpecView {
    Q_OBJECT
public:
    explicit ProgressDlgView(TProgressDlg& model, QWidget* parent = nullptr)
        : SpecView(model, ProgressDlgLayout(), ProgressDlgBinding(model), parent) {}

protected:
    void changeEvent(QEvent* event) override;
};
