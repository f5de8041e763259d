#pragma once
// TCompactionDlg: the small modeless window shown while the router prepares its flash
// (a running flash operation or the compaction after the deletions), with the moment the
// wait began and the expected waiting time. Shown and closed by the install sequence only: the
// operator who closes it (close box, Alt+F4, Escape) is closing the status window under it,
// which asks whether to end the program; the wait goes on unless the answer ends it.

#include <string>

#include "platform/loop/Clock.h"
#include "platform/ui/Form.h"

class TStatusDlg;

class TCompactionDlg : public Form {
public:
    static constexpr const char* kCaption = "情報";
    static constexpr const char* kLabel1 =
        "ただいまファイルの書き込み準備中です。しばらくお待ちください。この処理は数分かかる場合があります。";
    static constexpr const char* kLabel2 = "開始時間：";
    static constexpr const char* kLabel3 = "予想待ち時間：";
    static constexpr const char* kLabel3Shown = "予想待ち時間：約";  // + minutes + kMinutes
    static constexpr const char* kMinutes = "分";

    TCompactionDlg(EventLoop& loop, const Clock& clock, TStatusDlg& status);

    const std::string& Label1() const { return label1_; }
    const std::string& Label2() const { return label2_; }
    const std::string& Label3() const { return label3_; }

    // The expected wait in whole minutes, rounded up past the estimate: seconds / 60 + 1.
    static int ExpectedMinutes(int estimateSeconds) { return estimateSeconds / 60 + 1; }

    void FormShow() override;
    void FormClose(CloseAction& action) override;
    // The operator's close of this window.
    void CloseBoxClick();

private:
    const Clock& clock_;
    TStatusDlg& status_;
    std::string label1_ = kLabel1;
    std::string label2_ = kLabel2;
    std::string label3_ = kLabel3;
};
