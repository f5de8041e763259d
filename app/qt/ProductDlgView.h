#pragma once
// The package window on screen: the path edit, the browse button, Next and Exit.

#include "platform/ui/qt/FormView.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TProductDlg;

class ProductDlgView : public FormView {
    Q_OBJECT
public:
    explicit ProductDlgView(TProductDlg& model, QWidget* parent = nullptr);

    QLineEdit* eInfFilePath() const { return eInfFilePath_; }
    QPushButton* bRef() const { return bRef_; }
    QPushButton* Next() const { return next_; }
    QPushButton* Exit() const { return exit_; }

protected:
    void Refresh() override;

private:
    TProductDlg& model_;
    QLabel* label1_;
    QLabel* label2_;
    QLineEdit* eInfFilePath_;
    QPushButton* bRef_;
    QPushButton* next_;
    QPushButton* exit_;
};
