#pragma once
// The system's file-open dialog, task-modal over the program's windows, with the filter the
// caller gives. Timers, sockets and posts of the loop go on inside it.

#include "platform/ui/FileDialog.h"

class Win32FileDialog : public FileDialog {
public:
    std::optional<std::string> OpenFile(const std::string& title, const std::vector<FileFilterEntry>& filter,
                                        const std::string& initialPath) override;
};

// The filter as the system's dialog takes it: description and patterns, each ended by a NUL,
// and one more NUL at the end.
std::wstring SystemFileFilter(const std::vector<FileFilterEntry>& filter);
