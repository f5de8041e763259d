/*
 * Stamps the wait window with its start time and estimate when shown, and passes its closing on to
 * the status window.
 */
#include "uCompactionDlg.h"

#include <cstdio>

#include "uStatusDlg.h"

TCompactionDlg::TCompactionDlg(EventLoop& loop, const Clock& clock, TStatusDlg& status)
    : Form(loop, "TCompactionDlg"), clock_(clock), status_(status) {
    SetCaption(kCaption);
}

void TCompactionDlg::FormShow() {
    const LocalDateTime now = clock_.LocalNow();
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    label2_ = std::string(kLabel2) + time;
    // 150 seconds gives 150 / 60 + 1 = 3 minutes; 0 still gives 1.
    label3_ = std::string(kLabel3Shown) + std::to_string(ExpectedMinutes(status_.Ctx.CompactEstimate)) + kMinutes;
    Changed();
}

void TCompactionDlg::CloseBoxClick() { status_.Close(); }

void TCompactionDlg::FormClose(CloseAction& action) {
    (void)action;  // hidden, never destroyed
    // CloseCompactionDlg makes this call itself when there is no window.
    status_.CompactionWaitClosed();
}
