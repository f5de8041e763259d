#pragma once
// The login window on screen: the two edits, OK and Cancel. Typing, Enter, focus moves and
// clicks go to the model; the model's texts, enabled states and focus are drawn.

#include "platform/ui/qt/FormView.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TLoginDlg;

class LoginDlgView : public FormView {
    Q_OBJECT
public:
    explicit LoginDlgView(TLoginDlg& model, QWidget* parent = nullptr);
    ~LoginDlgView() override;

    QLineEdit* txtUserName() const { return txtUserName_; }
    QLineEdit* txtUserPass() const { return txtUserPass_; }
    QPushButton* bOK() const { return bOK_; }
    QPushButton* bCancel() const { return bCancel_; }
    QLabel* Label1() const { return label1_; }

protected:
    void Refresh() override;
    void showEvent(QShowEvent* event) override;
    // The control the model asks for (the password edit at each show), not the tab order's first.
    QWidget* InitialFocus() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* WidgetOf(int control) const;
    void ApplyFocus();

    TLoginDlg& model_;
    QLabel* label1_;
    QLabel* label2_;
    QLabel* label3_;
    QLineEdit* txtUserName_;
    QLineEdit* txtUserPass_;
    QPushButton* bOK_;
    QPushButton* bCancel_;
    // The model's focus last put on screen; a new value from the model moves the focus.
    int appliedFocus_ = -1;
    // The application's focus changes, followed while this view exists: the widgets going
    // away as the view is destroyed move the focus too.
    QMetaObject::Connection focusWatch_;
};
