#pragma once
// The view of TProgressDlg: the file's name, the copy animation and the byte bar.

#include <QLabel>
#include <QProgressBar>

#include "platform/ui/qt/CopyAnimation.h"
#include "platform/ui/qt/FormView.h"
#include "transport/uProgressDlg.h"

class ProgressDlgView : public FormView {
    Q_OBJECT
public:
    explicit ProgressDlgView(TProgressDlg& model, QWidget* parent = nullptr);

    QLabel* Label1;
    CopyAnimation* Animate1;
    QProgressBar* ProgressBar;

protected:
    void Refresh() override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TProgressDlg& model_;
};
