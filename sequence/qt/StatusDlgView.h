#pragma once
// The view of TStatusDlg: the step list with its marker, the router's text and the exit button.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/ui/qt/FormView.h"
#include "sequence/uStatusDlg.h"

class StatusDlgView : public FormView {
    Q_OBJECT
public:
    explicit StatusDlgView(TStatusDlg& model, QWidget* parent = nullptr);

    QLabel* Image[5];
    QPlainTextEdit* StatusText;
    QPushButton* bExit;

protected:
    void Refresh() override;
    void showEvent(QShowEvent* event) override;

private:
    TStatusDlg& model_;
    std::size_t shownBytes_ = 0;  // how much of the model's status text the control holds
};
