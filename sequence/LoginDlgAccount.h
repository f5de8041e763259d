#pragma once
// The login window's user name and password fields as the install sequence reads them.

#include "LoginAccount.h"
#include "console/uLoginDlg.h"

class LoginDlgAccount : public LoginAccount {
public:
    explicit LoginDlgAccount(const TLoginDlg& login) : login_(login) {}
    std::string UserName() const override { return login_.txtUserName(); }
    std::string Password() const override { return login_.txtUserPass(); }

private:
    const TLoginDlg& login_;
};
