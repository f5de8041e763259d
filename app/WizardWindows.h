#pragma once
// The program-wide reference to each window, through which the windows reach each other.
// The composition root fills it as it creates the windows; a window that does not exist yet
// in this program stays null, and the windows that would lead to it say so.

class Form;
class RunRecord;
class TProductDlg;
class TStartDlg;
class TProgressDlg;

struct WizardWindows {
    TProductDlg* ProductDlg = nullptr;
    TStartDlg* StartDlg = nullptr;
    // The file transfer window, shown by the install sequence for each file.
    TProgressDlg* ProgressDlg = nullptr;
    // The connection window, next after the plan window.
    Form* SelectDlg = nullptr;
    // The status window's text and the router transcript, for the log files.
    const RunRecord* StatusRecord = nullptr;
};
