// Activation and restart: the install preference (stClearInstall, stSetPreference), its check
// (stVerifyInstall) and the restart question (stComplete).
//
// ENTRY POINTS, to be written with the activation stage: the state table in uStatusDlg.cpp
// calls the Step members at each Timer2 tick and the Watch members at each Timer3 tick with a
// reply in ResultText, by InstState. The flash judgement row of stSetPreference
// (EndFlashWaitJudge) is in FlashStage.cpp. Until then the sequence stops here.

#include "uStatusDlg.h"

void TStatusDlg::ClearInstallStep() {}

void TStatusDlg::ClearInstallWatch() {}

void TStatusDlg::SetPreferenceStep() {}

void TStatusDlg::SetPreferenceWatch() {}

void TStatusDlg::VerifyInstallStep() {}

void TStatusDlg::CompleteStep() {}
