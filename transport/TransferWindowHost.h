#pragma once
// What the file transfer window needs from the install: the package folder of the install
// plan, the file being sent, and the status window's reply watch (Timer3), exit button and
// closing. The install sequence implements it; this layer cannot see that one.

#include <string>

class TransferWindowHost {
public:
    virtual ~TransferWindowHost() = default;

    // The folder of the package description file, ending in a separator.
    virtual std::string PackageFolder() const = 0;
    // TStatusDlg's CurrentFile: the same name the caller put into FileName.
    virtual std::string CurrentFile() const = 0;
    // The router's address as the operator typed it; while the window is up only that address
    // may end a transfer that has not begun. Empty: any sender.
    virtual std::string RouterAddress() const { return {}; }

    virtual void StopTimer3() = 0;
    // The transfer cannot go on (the server's time-out or error): the install sequence stops,
    // its reply watch Timer3 and every other timer and limit with it.
    virtual void StopSequence() { StopTimer3(); }
    virtual void EnableExit() = 0;
    virtual void CloseStatusDlg() = 0;
};
