#pragma once
// The serial port settings window's controls and their ties to TSerialSetDlg, for every toolkit's view.

#include "platform/ui/FormSpec.h"

class TSerialSetDlg;

const FormSpec& SerialSetDlgLayout();
FormBinding SerialSetDlgBinding(TSerialSetDlg& model);
