#pragma once
// The package window's controls and their ties to TProductDlg, for every toolkit's view.

#include "platform/ui/FormSpec.h"

class TProductDlg;

const FormSpec& ProductDlgLayout();
FormBinding ProductDlgBinding(TProductDlg& model);
