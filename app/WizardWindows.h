#pragma once
// The program-wide reference to each window, through which the windows reach each other.
// The composition root fills it as it creates the windows; a window that does not exist yet
// in this program stays null, and the windows that would lead to it say so.

class Form;
class TProductDlg;
class TStartDlg;
class TProgressDlg;
class TStatusDlg;
class TLoginDlg;
class TCompactionDlg;
class TSelectDlg;
class TSerialSetDlg;
class TTFTPSet;

struct WizardWindows {
    TProductDlg* ProductDlg = nullptr;
    TStartDlg* StartDlg = nullptr;
    // The file transfer window, shown by the install sequence for each file.
    TProgressDlg* ProgressDlg = nullptr;
    // The connection window, next after the plan window, and the two settings windows it opens.
    TSelectDlg* SelectDlg = nullptr;
    TSerialSetDlg* SerialSetDlg = nullptr;
    TTFTPSet* TFTPSet = nullptr;
    // The install status window: the sequence, and the text and transcript of the log files.
    TStatusDlg* StatusDlg = nullptr;
    // The login window, shown modally by the connection window.
    TLoginDlg* LoginDlg = nullptr;
    // The compaction wait window, shown by the sequence.
    TCompactionDlg* CompactionDlg = nullptr;
};
