#pragma once
// The login window's controls and their ties to TLoginDlg, for every toolkit's view.

#include "platform/ui/FormSpec.h"

class TLoginDlg;

const FormSpec& LoginDlgLayout();
FormBinding LoginDlgBinding(TLoginDlg& model);
