#pragma once
// The install plan window on screen: the router picture, what will be installed, how to
// prepare the PC, and Back, Next and Cancel.

#include "platform/ui/qt/FormView.h"

class QLabel;
class QPushButton;
class TStartDlg;
class WrappedText;

class StartDlgView : public FormView {
    Q_OBJECT
public:
    explicit StartDlgView(TStartDlg& model, QWidget* parent = nullptr);

    WrappedText* welcomeMsg1() const { return welcomeMsg1_; }
    WrappedText* welcomeMsg2() const { return welcomeMsg2_; }
    QLabel* RouterIcon() const { return routerIcon_; }
    QPushButton* bReturn() const { return bReturn_; }
    QPushButton* bOK() const { return bOK_; }
    QPushButton* bCancel() const { return bCancel_; }

protected:
    void Refresh() override;

private:
    TStartDlg& model_;
    QLabel* routerIcon_;
    WrappedText* welcomeMsg1_;
    WrappedText* welcomeMsg2_;
    QPushButton* bReturn_;
    QPushButton* bOK_;
    QPushButton* bCancel_;
};
