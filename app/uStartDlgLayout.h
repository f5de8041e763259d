#pragma once
// The install plan window's controls and their ties to TStartDlg, for every toolkit's view.

#include "platform/ui/FormSpec.h"

class TStartDlg;

const FormSpec& StartDlgLayout();
FormBinding StartDlgBinding(TStartDlg& model);
