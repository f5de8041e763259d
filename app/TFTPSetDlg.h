#pragma once
// The TFTP server settings window: the server's acknowledgement time-out and resend count for
// the rest of the run. Reached only through the connection window's hidden gesture; not modal.

#include <stdexcept>
#include <string>

#include "platform/ui/Form.h"

class TTFTPsrv;

// A text that holds no integer, where one was needed.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text as an integer: optional blanks around an optional sign and decimal digits, within
// the range of int. Anything else throws EConvertError.
int StrToInt(const std::string& text);

class TTFTPSet : public Form {
public:
    static constexpr const char* kCaption = "TFTP サーバ設定";
    static constexpr const char* kLabel1 = "Timeout (sec)";
    static constexpr const char* kLabel2 = "Retry";
    static constexpr const char* kOKBtn = "OK";
    static constexpr const char* kCancelBtn = "Cancel";

    // server: the transfer window's TFTPsrv1.
    TTFTPSet(EventLoop& loop, TTFTPsrv& server);

    const std::string& Timeout() const { return timeout_; }
    void SetTimeout(const std::string& text);
    const std::string& Retry() const { return retry_; }
    void SetRetry(const std::string& text);

    // Every showing puts the values in force into the edits.
    void FormShow() override;
    // Applies the time-out, then the retry count; a text that is no integer throws
    // EConvertError at its step, and the window stays open.
    void OKBtnClick();
    void CancelBtnClick() { Close(); }

private:
    TTFTPsrv& server_;
    std::string timeout_;
    std::string retry_;
};
