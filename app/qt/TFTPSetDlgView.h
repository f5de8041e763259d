#pragma once
// The TFTP server settings window on screen: the time-out and retry edits, OK and Cancel.

#include "platform/ui/qt/FormView.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TTFTPSet;

class TFTPSetDlgView : public FormView {
    Q_OBJECT
public:
    explicit TFTPSetDlgView(TTFTPSet& model, QWidget* parent = nullptr);

    QLineEdit* Timeout() const { return timeout_; }
    QLineEdit* Retry() const { return retry_; }
    QPushButton* OKBtn() const { return okBtn_; }
    QPushButton* CancelBtn() const { return cancelBtn_; }

protected:
    void Refresh() override;

private:
    TTFTPSet& model_;
    QLineEdit* timeout_;
    QLineEdit* retry_;
    QPushButton* okBtn_;
    QPushButton* cancelBtn_;
};
