#pragma once
// What the login window does to the install status window once the router has accepted the
// login: show it (it hides the connection and login windows as it is shown) and start its
// Timer1, which sends the sequence's first command. The status window implements it; this
// layer cannot see that one.

class LoginHost {
public:
    virtual ~LoginHost() = default;
    virtual void ShowStatusDlg() = 0;
    virtual void StartTimer1() = 0;
};
