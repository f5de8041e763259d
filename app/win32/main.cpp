// The Windows program: one instance per user, the wizard's windows as the system's own
// controls over the thread's message queue.

#include <windows.h>
// The system's name for its box call is a macro that would rename the interface's.
#undef MessageBox

#include <cstdio>
#include <memory>

#include "app/CommandLine.h"
#include "app/Program.h"
#include "app/win32/ProgramWindows.h"
#include "platform/files/Folders.h"
#include "platform/loop/Clock.h"
#include "platform/loop/Win32Loop_win32.h"
#include "platform/net/HostInfo.h"
#include "platform/net/IcmpEcho.h"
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
    // Before anything shows: a second start only asks the first one to come forward.
    SingleInstance instance(Program::kInstanceLock, "TProductDlg");
    const bool haveLock = instance.Acquire();
    if (!haveLock) {
        if (instance.Error().empty()) {
            if (!instance.RequestRaise()) std::fprintf(stderr, "morvane: %s\n", instance.Error().c_str());
            return 0;
        }
        // Without the lock the program still serves the operator.
        std::fprintf(stderr, "morvane: running without the single-instance lock: %s\n", instance.Error().c_str());
    }

    // The package description file and the ports of a lab, read in UTF-16.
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
    std::vector<std::string> args;
    if (commandLine.packagePath) args.push_back(*commandLine.packagePath);

    Win32Loop loop;
    // The instance was made before the loop and outlives it; its listening posts to the loop
    // and so must end first. Everything else that holds a timer or watch is made after the loop.
    struct ListeningEnd {
        SingleInstance& instance;
        ~ListeningEnd() { instance.StopListening(); }
    } listeningEnd{instance};
    Win32Dialogs dialogs;
    loop.SetErrorHandler([&dialogs](const std::string& text) { dialogs.Error(Program::kTitle, text); });
    Win32FileDialog files;
    SystemClock clock;
    SystemHostInfo host;
    const std::unique_ptr<IcmpEcho> echo = CreateSystemIcmpEcho(loop);
    AppServices services{loop, dialogs, dialogs, files, clock, host, echo.get()};
    StartupInfo startup{args, CurrentFolder(), ExecutableFolder(), TempFolder()};
    startup.telnetPort = commandLine.telnetPort;
    startup.tftpPort = commandLine.tftpPort;

    Program program(services, startup);
    ProgramWindows windows(program);
    if (haveLock && !instance.Listen(loop, [&program] {
            program.RaiseRequested();
            BringModalToFront();
        }))
        std::fprintf(stderr, "morvane: a second start cannot reach this one: %s\n", instance.Error().c_str());

    program.Start();
    program.Run();
    return program.ExitStatus();
}
