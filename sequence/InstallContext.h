#pragma once
// The install context: what every stage of the install sequence shares, one set per program
// run. FormShow resets the variables marked "reset when shown"; all others start cleared and
// keep their values for the whole run.

#include <cstdint>
#include <string>
#include <vector>

#include "InstallStates.h"

struct InstallContext {
    // The state code (InstallStates.h). 0 at creation, stListFiles when shown.
    int InstState = 0;

    // ---- listing and system check
    int ListIndex = 0;             // which of the four listings runs (0-3); reset when shown
    std::string DeleteList;        // router files still to delete, each + CR LF; reset when shown
    int SysInfoPass = 0;           // 1 once the system reply was judged for security mode
    std::string RouterModel;       // "product" of "sh sys"
    std::string RouterVersion;     // "version": three numbers joined by dots
    std::string RouterPatch;       // "patch"
    std::string RouterMemory;      // "memory": DRAM size
    std::string RouterSecurity;    // "on" / "off" as "sh sys" shows the security mode; "" before
    std::string ListingText;       // the four listings' replies (the old files' sizes)

    // ---- transfer and activation
    std::string TransferList;      // package files still to send, each + CR LF; built when shown
    std::string LastCommand;       // last deletion, load or flash command sent
    std::string PrefCommand;       // the whole set-preference command line
    bool Transferring = false;     // a load command is outstanding (routes received text)
    bool Verifying = false;        // listing check after "Load Complete" (routes); reset when shown
    bool AdvanceFile = true;       // next transfer takes the next TransferList entry; reset when shown
    int VerifyCount = 0;           // listing queries for the current file
    bool Finishing = false;        // the restart question was answered; reset when shown

    // ---- the install order (InstallOrder.h), filled when the flash check is done
    std::string OldFiles;          // old files the order's removal stage deletes, each + CR LF
    std::string ReplaceFiles;      // package files on the flash, deleted right before their own transfer
    std::int64_t FlashFree = -1;   // free bytes of the last flash status before any change (-1: unknown)

    // ---- flash waits
    bool CompactSeen = false;      // within a wait: an operation was seen or started
    bool FlashChecked = false;     // the first flash check is done; never cleared
    bool FlashQueryPending = false;  // a "sh flash" reply is awaited (routes); reset when shown
    int CompactElapsed = 0;        // seconds counted in the current wait; reset when shown
    int CompactEstimate = 0;       // estimated compaction time, seconds
    bool EstimateTaken = false;    // CompactEstimate was taken for the current wait
    int PrepTimeout = 0;           // 8 after a flash wait ran out of time
    bool QueryPending = false;     // "sh ffile check" / "sh inst" sent, reply not yet judged
    bool AwaitPrompt = false;      // the channel starts Timer2 at the next ">" in ShLoad

    // ---- received text
    std::string ReplySnapshot;     // the reply as seen at the previous look
    std::string Transcript;        // everything the router sent during the run
};

// The names of one of the context's lists (DeleteList, TransferList, OldFiles, ...): entries
// each followed by CR LF.
inline std::vector<std::string> ListEntries(const std::string& list) {
    std::vector<std::string> names;
    for (std::size_t from = 0; from < list.size();) {
        std::size_t end = list.find("\r\n", from);
        if (end == std::string::npos) end = list.size();
        if (end > from) names.push_back(list.substr(from, end - from));
        from = end + 2;
    }
    return names;
}
