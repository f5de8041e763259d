#pragma once
// The account the operator logged in with, as typed into the login window. The install
// sequence names the user in "sh user=" and answers the router's password prompts with it.

#include <string>

class LoginAccount {
public:
    virtual ~LoginAccount() = default;
    virtual std::string UserName() const = 0;
    virtual std::string Password() const = 0;
};
