#pragma once
// The install plan window on screen: the router picture, what will be installed, how to
// prepare the PC, and Back, Next and Cancel.

#include "platform/ui/qt/FormView.h"

#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class TStartDlg;
class WrappedText;

// text with name (a part of it) shortened in the middle with "…" just enough that the whole,
// wrapped in font at width, fits height; text itself when it fits already or holds no name.
QString FitName(const QFont& font, int width, int height, const QString& text, const QString& name);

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
