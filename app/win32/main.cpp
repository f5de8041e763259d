// The Windows program: one instance per user, the wizard's windows as the system's own
// controls over the thread's message queue.

#include <windows.h>
// The system's name for its box call is a macro that would rename the interface's.
#undef MessageBox

#include <cstdio>

#include "app/CommandLine.h"
#include "app/WindowProgram.h"
#include "app/Program.h"
#include "app/win32/ProgramWindows.h"
#include "platform/loop/Win32Loop_win32.h"
#include "platform/text/ProgramArguments.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/win32/Win32Dialogs.h"
#include "platform/ui/win32/Win32FileDialog.h"

namespace {

// A window program has a console only when started with its output sent somewhere; the
// operator who started it from the desktop reads the text in a box.
void Tell(const std::string& text, bool error) {
    HANDLE out = ::GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE) {
        std::fputs(text.c_str(), error ? stderr : stdout);
        std::fflush(error ? stderr : stdout);
        return;
    }
    Win32Dialogs().MessageBox(Program::kTitle, text, error ? MsgIcon::Error : MsgIcon::Information, MsgButtons::OK,
                              MsgResult::OK);
}

}  // namespace

int main(int argc, char** argv) {
    // The package description file and the ports of a lab, read in UTF-16 before anything else:
    // --help and a bad option need no running instance.
    CommandLine commandLine;
    try {
        commandLine = ParseCommandLine(CommandLineArguments(argc, argv));
    } catch (const CommandLineError& e) {
        Tell(std::string("morvane: ") + e.what() + "\n\n" + CommandLineUsage(), true);
        return 2;
    }
    if (commandLine.help) {
        Tell(CommandLineUsage(), false);
        return 0;
    }
    // Before anything shows: a second start only asks the first one to come forward.
    SingleInstance instance(Program::kInstanceLock, "TProductDlg");
    bool haveLock = false;
    if (!TakeInstanceLock(instance, haveLock)) return 0;

    Win32Loop loop;
    Win32Dialogs dialogs;
    Win32FileDialog files;
    return RunWindowProgram<ProgramWindows>({loop, dialogs, dialogs, files, [] { BringModalToFront(); }},
                                            commandLine, instance, haveLock);
}
