// The program: one instance per user, the wizard's windows over the Qt event loop.

#include <QApplication>
#include <QStringList>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/WindowProgram.h"
#include "app/qt/ProgramViews.h"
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
    bool haveLock = false;
    if (!TakeInstanceLock(instance, haveLock)) return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(Program::kTitle);
    QApplication::setQuitOnLastWindowClosed(false);
    UseJapaneseUiFont();
    // Boxes and the file dialog in Japanese, with the accelerators a Japanese dialog has.
    if (UseJapaneseToolkitTexts().isEmpty())
        std::fprintf(stderr, "morvane: the toolkit's Japanese texts (qtbase_ja.qm) were not found; boxes speak English\n");

    QtLoop loop;
    QtDialogs dialogs;
    QtFileDialog files;
    return RunWindowProgram<ProgramViews>({loop, dialogs, dialogs, files, [] { BringModalToFront(); }}, commandLine,
                                          instance, haveLock);
}
