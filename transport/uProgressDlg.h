#pragma once
// TProgressDlg: the small window shown while the router fetches one file. Showing it starts
// the program's TFTP server on the package folder, closing it stops the server; it shows
// the file's name, a file-copy animation and a bar of the bytes handed out, and turns the
// server's time-out and errors into message boxes.

#include <cstdint>
#include <string>

#include "TFTPsrv.h"
#include "TransferWindowHost.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Screen.h"

class TProgressDlg : public Form {
public:
    TProgressDlg(EventLoop& loop, Dialogs& dialogs, Screen& screen);

    // The status window, created after this one, is wired in later.
    void SetHost(TransferWindowHost* host) { host_ = host; }

    // The name of the file being sent, as the router will ask for it; set before Show.
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& name) { fileName_ = name; }

    // The server, whose MaxTimeout and MaxRetry the TFTP settings window edits.
    TTFTPsrv TFTPsrv1;

    // What the view draws.
    const std::string& Label1() const { return label1_; }
    bool Animate1Active() const { return animate1Active_; }
    std::int64_t ProgressMin() const { return progressMin_; }
    std::int64_t ProgressMax() const { return progressMax_; }
    std::int64_t ProgressPosition() const { return progressPosition_; }

    void FormShow() override;
    void FormClose(CloseAction& action) override;

    void TFTPsrv1Progress(TTFTPsrv& Sender, std::uint32_t SendByte);
    void TFTPsrv1Timeout(TTFTPsrv& Sender);
    void TFTPsrv1Error(TTFTPsrv& Sender, int ErrorCode, const std::string& ErrorMsg);

private:
    void SetProgress(std::int64_t min, std::int64_t max, std::int64_t position);

    Dialogs& dialogs_;
    Screen& screen_;
    TransferWindowHost* host_ = nullptr;
    std::string fileName_;

    std::string label1_;
    bool animate1Active_ = false;
    std::int64_t progressMin_ = 0;
    std::int64_t progressMax_ = 100;
    std::int64_t progressPosition_ = 0;
};
