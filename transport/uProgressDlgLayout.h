#pragma once
// The transfer window's controls and their ties to TProgressDlg, for every toolkit's view.

#include "platform/ui/FormSpec.h"

class TProgressDlg;

const FormSpec& ProgressDlgLayout();
FormBinding ProgressDlgBinding(TProgressDlg& model);
