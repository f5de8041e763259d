// morvane-cli: the install from a terminal or a script, with the program's own windows' models,
// texts, checks and logs, and a console operator in place of the windows and boxes.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "CliFrontEnd.h"
#include "CliOptions.h"
#include "FleetRun.h"
#include "platform/text/ProgramArguments.h"
#include "ConsoleOperator.h"
#include "Interrupt.h"
#include "RunOutputs.h"
#include "Terminal.h"
#include "app/Program.h"
#include "app/uProductDlg.h"
#include "platform/files/FileIO.h"
#include "platform/files/Folders.h"
#include "platform/loop/Clock.h"
#include "platform/loop/PollLoop.h"
#include "platform/net/HostInfo.h"
#include "platform/net/IcmpEcho.h"
#include "platform/text/WinText.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/SingleInstance.h"

namespace {

// There is nobody to pick a file: the package is named on the command line.
class NoFileDialog : public FileDialog {
public:
    std::optional<std::string> OpenFile(const std::string&, const std::vector<FileFilterEntry>&,
                                        const std::string&) override {
        return std::nullopt;
    }
};

void Out(const std::string& s) { WriteStdout(s); }
void Err(const std::string& s) {
    std::fflush(stdout);
    WriteStderr(s);
}

// Returns the usage status, so a failed check in main() can end the program with a single return
// statement before the install has started.
int Refuse(const std::string& why) {
    Err("morvane-cli: " + why + "\n");
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    const CliParse parsed = ParseCliOptions(CommandLineArguments(argc, argv));
    if (parsed.options.help) {
        Out(CliUsage());
        return kExitSuccess;
    }
    if (!parsed.error.empty()) return Refuse(parsed.error + " (see morvane-cli --help)");
    const CliOptions& options = parsed.options;
    if (options.fleet) {
        CatchInterrupts();
        return RunFleetCommand(options, {Out, Err, StdoutIsTerminal(), StdoutColumns, StdoutRows}, Interrupted);
    }

    AnswerPolicy answer;
    if (options.check) answer = AnswerPolicy::Yes;  // the check asks nothing
    else if (options.answer) answer = *options.answer;
    else if (StdinIsTerminal()) answer = AnswerPolicy::Ask;
    else return Refuse("no terminal to ask the install's questions on: give --answer yes or --answer no");
    const AnswerPolicy restart = options.check ? AnswerPolicy::No : options.restart ? *options.restart : answer;

    std::string password;
    if (options.passwordEnv) {
        std::optional<std::string> value = EnvironmentVariable(*options.passwordEnv);
        if (!value) return Refuse("the environment variable " + *options.passwordEnv + " (--password-env) is not set");
        if (value->empty()) return Refuse("the environment variable " + *options.passwordEnv + " (--password-env) is empty");
        password = std::move(*value);
    } else if (std::optional<std::string> typed = ReadPasswordNoEcho("Password for " + options.user + ": ")) {
        password = *typed;
    } else {
        return Refuse("no terminal to ask the password on: give it with --password-env VAR");
    }

    namespace fs = std::filesystem;
    std::error_code ec;
    // The package window reads its path against the start folder, which --log-dir moves.
    const std::string package = Utf8FromPath(fs::absolute(PathFromUtf8(options.package), ec));

    // Runs against different routers may go side by side, but not on one TFTP port. A run
    // refused here makes no folder.
    const int tftpPort = options.tftpPort ? *options.tftpPort : 69;
    SingleInstance portLock(std::string(Program::kInstanceLock) + "-tftp-" + std::to_string(tftpPort));
    if (!portLock.Acquire()) {
        if (portLock.Error().empty())
            return Refuse("another morvane-cli run serves TFTP on port " + std::to_string(tftpPort) +
                          "; give this one another --tftp-port");
        Err("morvane-cli: running without the TFTP port lock: " + portLock.Error() + "\n");
    }
    std::string logDir = CurrentFolder();
    LogFolder logFolder;
    if (options.logDir) {
        if (const std::string fault = logFolder.Make(*options.logDir); !fault.empty())
            return Refuse("--log-dir " + *options.logDir + ": no folder that can be made (" + fault + ")");
        logDir = logFolder.Path();
    }
    // Checked before the router is contacted: its folder may be the log folder just made.
    if (options.report)
        if (const std::string fault = ReportPlaceFault(*options.report); !fault.empty()) {
            logFolder.Unmake();
            return Refuse("--report " + *options.report + ": " + fault);
        }

    PollLoop loop;
    // The router's text, the boxes and the progress share standard output line by line.
    LineKeeper lines(Out, StdoutIsTerminal());
    ConsoleOperator op({[&lines](const std::string& s) { lines.Now(s); }, Err, ReadStdinLine}, answer, restart,
                       options.quiet);
    loop.SetErrorHandler([&op](const std::string& text) { op.Error(Program::kTitle, text); });
    NoFileDialog files;
    SystemClock clock;
    SystemHostInfo host;
    std::unique_ptr<IcmpEcho> echo = CreateSystemIcmpEcho(loop);
    AppServices services{loop, op, op, files, clock, host, echo.get()};
    StartupInfo startup{{package}, logDir, ExecutableFolder(), TempFolder()};
    if (options.telnetPort) startup.telnetPort = static_cast<std::uint16_t>(*options.telnetPort);
    startup.tftpPort = static_cast<std::uint16_t>(tftpPort);

    CatchInterrupts();
    int status;
    RunReport report;
    {
        Program program(services, startup);
        CliFrontEnd front(loop, program, op, options, password, lines, Interrupted);
        status = front.Run();
        report = front.Report();
        for (const std::string& log : program.ProductDlg().LastLogs()) {
            report.logs.push_back(log);
            if (!options.quiet) lines.Now("[info] log: " + log + "\n");
        }
    }

    const char* installWords[] = {"completed", "failed", "refused", "refused", "interrupted"};
    const char* checkWords[] = {"checked: could be installed", "checked: could not be installed", "refused",
                                "refused", "interrupted"};
    const char* const* words = options.check ? checkWords : installWords;
    std::string outcome = words[status];
    if (status == kExitUsage && !report.refusedBy.empty()) outcome += " by " + report.refusedBy;
    // What runs after the restart is the point of the check: said in so many words.
    if (const std::string after = AfterRestartSummary(report.afterRestart); !after.empty()) {
        if (status == kExitFailure) outcome += ": " + after;
        else if (status == kExitSuccess && !options.quiet) lines.Now("[info] " + after + "\n");
    }
    lines.Now("morvane-cli: " + outcome + " (exit status " + std::to_string(status) + ")\n");
    if (options.report) {
        std::string why;
        if (!WriteFileBytes(*options.report, report.ToJson(), why))
            Err("morvane-cli: the report " + *options.report + " could not be written: " + why + "\n");
    }
    return status;
}
