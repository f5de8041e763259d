// Removal of the old firmware files (stDeleteFiles): one "del file=" per DeleteList entry,
// then the compaction that frees their space.
//
// ENTRY POINTS, to be written with the removal stage: the state table in uStatusDlg.cpp calls
// DeleteFilesStep at each Timer2 tick and DeleteFilesWatch at each Timer3 tick with a reply
// in ResultText while InstState is stDeleteFiles. The compaction's flash judgement row
// (DeleteFilesJudge) is in FlashStage.cpp. Until then the sequence stops here.

#include "uStatusDlg.h"

void TStatusDlg::DeleteFilesStep() {}

void TStatusDlg::DeleteFilesWatch() {}
