// Transfer of the package files and their verification (stTransfer, Timer5, Timer6).
//
// ENTRY POINTS, to be written with the transfer stage: the state table in uStatusDlg.cpp calls
// TransferStep at each Timer2 tick and TransferWatch at each Timer3 tick with a reply in
// ResultText while InstState is stTransfer; Timer5Timer and Timer6Timer are the handlers of
// Timer5 and Timer6. The flash judgement row of stTransfer (EndFlashWaitJudge) is in
// FlashStage.cpp. Until then the sequence stops here.

#include "uStatusDlg.h"

void TStatusDlg::TransferStep() {}

void TStatusDlg::TransferWatch() {}

void TStatusDlg::Timer5Timer() { Timer5.SetEnabled(false); }

void TStatusDlg::Timer6Timer() { Timer6.SetEnabled(false); }
