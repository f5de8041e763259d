#pragma once
// The TFTP server settings window's controls and their ties to TTFTPSet, for every toolkit's view.

#include "platform/ui/FormSpec.h"

class TTFTPSet;

const FormSpec& TFTPSetDlgLayout();
FormBinding TFTPSetDlgBinding(TTFTPSet& model);
