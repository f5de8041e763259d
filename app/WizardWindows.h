#pragma once
// The program-wide reference to each window, through which the windows reach each other.
// The composition root fills it as it creates the windows; a window that does not exist yet
// in this program stays null, and the windows that would lead to it say so.

class Form;
class TProductDlg;
class TStartDlg;
class TProgressDlg;
class TStatusDlg;
class TCompactionDlg;

struct WizardWindows {
    TProductDlg* ProductDlg = nullptr;
    TStartDlg* StartDlg = nullptr;
    // The file transfer window, shown by the install sequence for each file.
    TProgressDlg* ProgressDlg = nullptr;
    // The connection window, next after the plan window.
    Form* SelectDlg = nullptr;
    // The install status window: the sequence, and the text and transcript of the log files.
    TStatusDlg* StatusDlg = nullptr;
    // The compaction wait window, shown by the sequence.
    TCompactionDlg* CompactionDlg = nullptr;
};
