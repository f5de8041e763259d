#pragma once
// The install status window's controls and their ties to TStatusDlg, for every toolkit's view.

#include "platform/ui/FormSpec.h"

class TStatusDlg;

// The picture of the step marker, which each view draws its own way.
inline constexpr const char* kStepMarkerPicture = "StepMarker";

const FormSpec& StatusDlgLayout();
FormBinding StatusDlgBinding(TStatusDlg& model);
