// The program: one instance per user, the wizard's windows over the Qt event loop.

#include <QApplication>
#include <QStringList>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Program.h"
#include "app/qt/ProgramViews.h"
#include "platform/loop/Clock.h"
#include "platform/files/Folders.h"
#include "platform/net/HostInfo.h"
#include "platform/net/IcmpEcho.h"
#include "platform/text/ProgramArguments.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/JapaneseFont.h"
#include "platform/ui/qt/QtDialogs.h"
#include "platform/ui/qt/QtFileDialog.h"
#include "platform/loop/qt/QtLoop.h"
#include "platform/ui/qt/QtText.h"
#include "platform/ui/qt/ToolkitTexts.h"

int main(int argc, char** argv) {
    // The package description file and the ports of a lab, read before anything else: --help
    // and a bad option need no display and no running instance.
    CommandLine commandLine;
    try {
        commandLine = ParseCommandLine(CommandLineArguments(argc, argv));
    } catch (const CommandLineError& e) {
        std::fprintf(stderr, "morvane: %s\n%s", e.what(), CommandLineUsage());
#ifdef _WIN32
        // A Windows GUI program has no console to print on.
        QApplication app(argc, argv);
        QtDialogs().Error(Program::kTitle, std::string(e.what()) + "\n\n" + CommandLineUsage());
#endif
        return 2;
    }
    if (commandLine.help) {
        std::fputs(CommandLineUsage(), stdout);
        return 0;
    }

    // Before anything shows: a second start only asks the first one to come forward.
    SingleInstance instance(Program::kInstanceLock, "TProductDlg");
    const bool haveLock = instance.Acquire();
    if (!haveLock) {
        if (instance.Error().empty()) {
            if (!instance.RequestRaise()) std::fprintf(stderr, "morvane: %s\n", instance.Error().c_str());
            return 0;
        }
        // Without a place for the lock the program still serves the operator.
        std::fprintf(stderr, "morvane: running without the single-instance lock: %s\n", instance.Error().c_str());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(Program::kTitle);
    QApplication::setQuitOnLastWindowClosed(false);
    UseJapaneseUiFont();
    // Boxes and the file dialog in Japanese, with the accelerators a Japanese dialog has.
    if (UseJapaneseToolkitTexts().isEmpty())
        std::fprintf(stderr, "morvane: the toolkit's Japanese texts (qtbase_ja.qm) were not found; boxes speak English\n");

    std::vector<std::string> args;
    if (commandLine.packagePath) args.push_back(*commandLine.packagePath);

    QtLoop loop;
    // The instance was made before the loop and outlives it; its listening watches the loop and
    // so must end first. Everything else that holds a timer or watch is made after the loop.
    struct ListeningEnd {
        SingleInstance& instance;
        ~ListeningEnd() { instance.StopListening(); }
    } listeningEnd{instance};
    QtDialogs dialogs;
    loop.SetErrorHandler([&dialogs](const std::string& text) { dialogs.Error(Program::kTitle, text); });
    QtFileDialog files;
    SystemClock clock;
    SystemHostInfo host;
    const std::unique_ptr<IcmpEcho> echo = CreateSystemIcmpEcho(loop);
    AppServices services{loop, dialogs, dialogs, files, clock, host, echo.get()};
    StartupInfo startup{args, CurrentFolder(), ExecutableFolder(), TempFolder()};
    startup.telnetPort = commandLine.telnetPort;
    startup.tftpPort = commandLine.tftpPort;

    Program program(services, startup);
    ProgramViews views(program);
    if (haveLock && !instance.Listen(loop, [&program] {
                        program.RaiseRequested();
                        BringModalToFront();
                    }))
        std::fprintf(stderr, "morvane: a second start cannot reach this one: %s\n", instance.Error().c_str());

    program.Start();
    program.Run();
    return program.ExitStatus();
}
