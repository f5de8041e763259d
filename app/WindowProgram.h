#pragma once
// What both window programs (Qt on Linux, the system's own controls on Windows) do once their
// toolkit is up, written once: the services over the toolkit's loop, boxes and file dialog,
// the program with its views, the single-instance raise, the run and its exit status.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Program.h"
#include "platform/files/Folders.h"
#include "platform/loop/Clock.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/HostInfo.h"
#include "platform/net/IcmpEcho.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SingleInstance.h"

struct WindowToolkit {
    EventLoop& loop;
    Dialogs& dialogs;
    Screen& screen;
    FileDialog& files;
    // Brings the open box or file dialog, if any, in front of the raised window.
    std::function<void()> bringModalToFront;
};

// Takes the single-instance lock, or asks the running instance to come forward. False when
// this start is to end there (status 0); haveLock false otherwise means there was no place for
// the lock, and the program still serves the operator.
inline bool TakeInstanceLock(SingleInstance& instance, bool& haveLock) {
    haveLock = instance.Acquire();
    if (haveLock) return true;
    if (instance.Error().empty()) {
        if (!instance.RequestRaise()) std::fprintf(stderr, "morvane: %s\n", instance.Error().c_str());
        return false;
    }
    std::fprintf(stderr, "morvane: running without the single-instance lock: %s\n", instance.Error().c_str());
    return true;
}

// Runs the program with the views of every window (Views is made from the Program) until it
// ends; the exit status: 0, or 1 after a failed install. The instance, made before the loop,
// stops listening before anything that holds a timer or a watch goes.
template <typename Views>
int RunWindowProgram(const WindowToolkit& toolkit, const CommandLine& commandLine, SingleInstance& instance,
                     bool haveLock) {
    struct ListeningEnd {
        SingleInstance& instance;
        ~ListeningEnd() { instance.StopListening(); }
    } listeningEnd{instance};
    toolkit.loop.SetErrorHandler(
        [&dialogs = toolkit.dialogs](const std::string& text) { dialogs.Error(Program::kTitle, text); });
    SystemClock clock;
    SystemHostInfo host;
    const std::unique_ptr<IcmpEcho> echo = CreateSystemIcmpEcho(toolkit.loop);
    AppServices services{toolkit.loop, toolkit.dialogs, toolkit.screen, toolkit.files, clock, host, echo.get()};
    std::vector<std::string> args;
    if (commandLine.packagePath) args.push_back(*commandLine.packagePath);
    StartupInfo startup{args, CurrentFolder(), ExecutableFolder(), TempFolder()};
    startup.telnetPort = commandLine.telnetPort;
    startup.tftpPort = commandLine.tftpPort;

    Program program(services, startup);
    Views views(program);
    if (haveLock && !instance.Listen(toolkit.loop, [&program, &toolkit] {
            program.RaiseRequested();
            toolkit.bringModalToFront();
        }))
        std::fprintf(stderr, "morvane: a second start cannot reach this one: %s\n", instance.Error().c_str());

    program.Start();
    program.Run();
    return program.ExitStatus();
}
