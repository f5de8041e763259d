#pragma once
// The flash wait window's controls and their ties to TCompactionDlg, for every toolkit's view.

#include "platform/ui/FormSpec.h"

class TCompactionDlg;

const FormSpec& CompactionDlgLayout();
FormBinding CompactionDlgBinding(TCompactionDlg& model);
