#pragma once
// The login window on screen: the two edits, OK and Cancel. Typing, Enter, focus moves and
// clicks go to the model; the model's texts, enabled states and focus are drawn.

#include "console/uLoginDlg.h"
#include "console/uLoginDlgLayout.h"
#include "platform/ui/qt/SpecView.h"

class LoginDlgView : public SpecView {
public:
    explicit LoginDlgView(TLoginDlg& model, QWidget* parent = nullptr)
        : SpecView(model, LoginDlgLayout(), LoginDlgBinding(model), parent) {}
};
