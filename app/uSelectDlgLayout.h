#pragma once
// The connection window's controls and their ties to TSelectDlg, for every toolkit's view.

#include "platform/ui/FormSpec.h"

class TSelectDlg;

const FormSpec& SelectDlgLayout();
FormBinding SelectDlgBinding(TSelectDlg& model);
