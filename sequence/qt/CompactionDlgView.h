#pragma once
// The view of TCompactionDlg: what the router is doing, since when, and for how long.

#include <QLabel>

#include "platform/ui/qt/FormView.h"
#include "sequence/uCompactionDlg.h"

class CompactionDlgView : public FormView {
    Q_OBJECT
public:
    explicit CompactionDlgView(TCompactionDlg& model, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;

protected:
    void Refresh() override;
    void showEvent(QShowEvent* event) override;

private:
    TCompactionDlg& model_;
};
