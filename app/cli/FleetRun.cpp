#include "FleetRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "CliFrontEnd.h"
#include "FleetInventory.h"
#include "ConsoleOperator.h"
#include "FleetLoopLane.h"
#include "FleetPackage.h"
#include "OpenFileLimit.h"
#include "RunOutputs.h"
#include "app/Program.h"
#include "app/uProductDlg.h"
#include "platform/files/FileIO.h"
#include "platform/files/Folders.h"
#include "platform/loop/Clock.h"
#include "platform/loop/PollLoop.h"
#include "platform/loop/Timer.h"
#include "platform/net/HostInfo.h"
#include "platform/net/IcmpEcho.h"
#include "platform/text/ProgramArguments.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/SingleInstance.h"
#include "sequence/uStatusDlg.h"
#include "transport/TFTPFleetServer.h"
#include "transport/uProgressDlg.h"

namespace {

// Nobody picks a file: the package is named by the row or the command line.
class NoFileDialog : public FileDialog {
public:
    std::optional<std::string> OpenFile(const std::string&, const std::vector<FileFilterEntry>&,
                                        const std::string&) override {
        return std::nullopt;
    }
};

// Indexed with step minus one, where the step is an image number from 1 to 5 of the status window;
// step 3 shows kLabel4.
const char* const kSteps[5] = {TStatusDlg::kLabel1, TStatusDlg::kLabel2, TStatusDlg::kLabel4, TStatusDlg::kLabel5,
                               TStatusDlg::kLabel6};

std::string PadTo(const std::string& text, std::size_t width) {
    const std::size_t w = TerminalWidth(text);
    // Width is counted in terminal columns, not bytes. Without the test, a text wider than the
    // column would wrap around to a huge unsigned count.
    return text + std::string(w < width ? width - w : 0, ' ');
}

}  // namespace

struct FleetRun::Install {
    std::size_t index = 0;
    const FleetRouter* router = nullptr;
    std::unique_ptr<FleetLoopLane> lane;
    std::unique_ptr<LineKeeper> lines;  // before op and front, which print through it
    std::unique_ptr<ConsoleOperator> op;
    NoFileDialog files;
    SystemClock clock;
    SystemHostInfo host;
    std::unique_ptr<IcmpEcho> echo;
    std::unique_ptr<Program> program;
    std::unique_ptr<CliFrontEnd> front;
    int subscriptions[2] = {0, 0};
    std::string partial[2];  // a line not yet ended, of standard output and standard error

    bool running = false;
    bool done = false;
    std::int64_t startMs = 0;
    int step = 0;
    int restartWaited = -1;  // seconds the router has been awaited after its restart, as shown
    std::string file;
    int percent = 0;

    // Order matters: the front end was given the program, the subscriptions belong to its windows,
    // and the program was given the echo, the operator and the lane, which go last. An install
    // that was never started has no program, so the unsubscribing is skipped.
    ~Install() {
        front.reset();
        if (program) {
            program->StatusDlg().Unsubscribe(subscriptions[0]);
            program->ProgressDlg().Unsubscribe(subscriptions[1]);
        }
        program.reset();
        echo.reset();
    }
};

FleetRun::FleetRun(EventLoop& loop, TFTPFleetServer& tftp, const CliOptions& options, std::vector<FleetRouter> routers,
                   std::vector<std::string> passwords, std::string logDir, Io io, std::function<bool()> interrupted)
    : loop_(loop),
      tftp_(tftp),
      options_(options),
      routers_(std::move(routers)),
      passwords_(std::move(passwords)),
      logDir_(std::move(logDir)),
      io_(std::move(io)),
      interrupted_(std::move(interrupted)),
      waves_(routers_.size(), options.parallel, options.canary, options.maxFailures) {
    results_.resize(routers_.size());
    for (std::size_t i = 0; i < routers_.size(); ++i) {
        auto install = std::make_unique<Install>();
        install->index = i;
        install->router = &routers_[i];
        installs_.push_back(std::move(install));
        results_[i].label = routers_[i].label;
        results_[i].address = routers_[i].options.address;
        results_[i].report.package = routers_[i].options.package;
        results_[i].report.address = routers_[i].options.address;
        results_[i].report.controlPath = routers_[i].options.serialPort ? "serial" : "telnet";
        results_[i].report.outcome = "interrupted";
        results_[i].report.exitStatus = kExitInterrupted;
    }
}

FleetRun::~FleetRun() {
    // Newest first, as each was made after the ones before it.
    while (!installs_.empty()) installs_.pop_back();
}

void FleetRun::Event(Install& install, const std::string& text, bool error) {
    // On a terminal the routers' lines say it all; the details are in the logs.
    if (io_.outIsTerminal) return;
    // Each stream collects text until a line break, so that lines of several routers do not mix:
    // "a\nb" prints a with the router's name and holds b back.
    std::string& partial = install.partial[error ? 1 : 0];
    partial += text;
    std::size_t at;
    while ((at = partial.find('\n')) != std::string::npos) {
        std::string line = partial.substr(0, at);
        partial.erase(0, at + 1);
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        const std::string prefixed = install.router->Name() + ": " + line + "\n";
        (error ? io_.err : io_.out)(prefixed);
    }
}

int FleetRun::Run() {
    Timer tick(loop_, kTickMs);
    tick.OnTimer = [this] { Tick(); };
    StartNext();
    tick.SetEnabled(true);
    Redraw(false);
    loop_.RunUntil([this] { return waves_.Running() == 0 && (Unstarted() == 0 || interruptedSeen_ || !waves_.Held().empty()); });
    tick.SetEnabled(false);
    if (!interruptedSeen_) {
        // The routers held back: said once, when it is clear they never start.
        for (auto& in : installs_) {
            if (in->running || in->done) continue;
            results_[in->index].heldBy = waves_.Held();
            results_[in->index].report.outcome = "not started";
            results_[in->index].report.exitStatus = -1;
            Event(*in, results_[in->index].Outcome() + "\n", false);
        }
    }
    Redraw(true);
    return FleetExitStatus(results_, interruptedSeen_);
}

void FleetRun::Tick() {
    if (!interruptedSeen_ && interrupted_ && interrupted_()) {
        // Every running install ends itself as an interrupted one; no other starts.
        interruptedSeen_ = true;
        dirty_ = true;
    }
    for (auto& install : installs_) {
        if (!install->running) continue;
        if (install->program->Ended()) {
            Finish(*install);
            continue;
        }
        const TStatusDlg& status = install->program->StatusDlg();
        const int waited = status.AwaitingRouter() ? static_cast<int>(status.RestartWaitedMs() / 1000) : -1;
        if (waited != install->restartWaited) dirty_ = true;
        install->restartWaited = waited;
    }
    StartNext();
    if (dirty_) Redraw(false);
}

std::size_t FleetRun::Unstarted() const {
    std::size_t n = 0;
    for (const auto& in : installs_) n += !in->running && !in->done;
    return n;
}

void FleetRun::StartNext() {
    while (!interruptedSeen_) {
        const std::optional<std::size_t> next = waves_.Next();
        if (!next) break;
        Install& in = *installs_[*next];
        const FleetRouter& router = *in.router;
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path folder = PathFromUtf8(logDir_) / PathFromUtf8(router.Name());
        fs::create_directories(folder, ec);

        in.lane = std::make_unique<FleetLoopLane>(loop_);
        Install* self = &in;
        in.lines = std::make_unique<LineKeeper>([this, self](const std::string& s) { Event(*self, s, false); }, false);
        ConsoleOperator::Io opIo{[self](const std::string& s) { self->lines->Now(s); },
                                 [this, self](const std::string& s) { Event(*self, s, true); },
                                 [] { return std::optional<std::string>(); }};
        in.op = std::make_unique<ConsoleOperator>(opIo, *router.options.answer, *router.options.restart,
                                                  router.options.quiet);
        in.lane->SetErrorHandler([self](const std::string& text) { self->op->Error(Program::kTitle, text); });
        in.echo = CreateSystemIcmpEcho(*in.lane);
        AppServices services{*in.lane, *in.op, *in.op, in.files, in.clock, in.host, in.echo.get()};
        StartupInfo startup{{router.options.package}, Utf8FromPath(folder), ExecutableFolder(), TempFolder()};
        if (router.options.telnetPort) startup.telnetPort = static_cast<std::uint16_t>(*router.options.telnetPort);
        startup.tftpPort = tftp_.LocalAddress().port;
        in.program = std::make_unique<Program>(services, startup);
        // The transfer window serves from the fleet's port, not from a socket of its own.
        in.program->ProgressDlg().TFTPsrv1.SetSharedPort(&tftp_);
        in.front = std::make_unique<CliFrontEnd>(
            *in.lane, *in.program, *in.op, router.options, passwords_[in.index], *in.lines, interrupted_);
        in.subscriptions[0] = in.program->StatusDlg().Subscribe([this, self](FormEvent) {
            for (int n = 5; n >= 1; --n)
                if (self->program->StatusDlg().ImageVisible(n)) {
                    if (self->step != n) dirty_ = true;
                    self->step = n;
                    break;
                }
        });
        in.subscriptions[1] = in.program->ProgressDlg().Subscribe([this, self](FormEvent) {
            TProgressDlg& progress = self->program->ProgressDlg();
            if (!progress.Visible()) {
                self->file.clear();
            } else {
                const std::int64_t max = progress.ProgressMax() > 0 ? progress.ProgressMax() : 1;
                self->file = progress.FileName();
                self->percent = static_cast<int>(progress.ProgressPosition() * 100 / max);
            }
            dirty_ = true;
        });
        in.running = true;
        in.startMs = loop_.Now();
        results_[in.index].started = true;
        dirty_ = true;
        in.front->Begin();
    }
}

void FleetRun::Finish(Install& in) {
    in.running = false;
    in.done = true;
    dirty_ = true;
    FleetResult& r = results_[in.index];
    r.status = in.front->Finish();
    waves_.Ended(in.index, r.status);
    r.report = in.front->Report();
    for (const std::string& log : in.program->ProductDlg().LastLogs()) r.report.logs.push_back(log);
    if (!in.op->Errors().empty()) r.failedBox = in.op->Errors().back().first;
    r.minutes = static_cast<double>(loop_.Now() - in.startMs) / 60000.0;
    for (int k = 0; k < 2; ++k)
        if (!in.partial[k].empty()) Event(in, "\n", k == 1);
    Event(in, r.Outcome() + " (exit status " + std::to_string(r.status) + ")\n", false);
}

std::string FleetRun::RowOf(const Install& in) const {
    const FleetResult& r = results_[in.index];
    std::string state;
    if (in.done) {
        state = r.Outcome();
    } else if (!in.running) {
        if (interruptedSeen_) state = "interrupted (not started)";
        else if (!waves_.Held().empty()) state = "not started (" + waves_.Held() + ")";
        else state = "waiting";
    } else if (in.step == 0) {
        state = "connecting";
    } else {
        state = "[" + std::to_string(in.step) + "/5] " + kSteps[in.step - 1];
        if (!in.file.empty()) state += "  " + in.file + " " + std::to_string(in.percent) + "%";
        if (in.restartWaited >= 0) state += "  waiting for the router " + std::to_string(in.restartWaited) + " s";
    }
    return state;
}

void FleetRun::Redraw(bool final) {
    dirty_ = false;
    if (!io_.outIsTerminal) return;
    std::size_t nameWidth = 5, addressWidth = 7;
    for (const FleetRouter& router : routers_) {
        nameWidth = std::max(nameWidth, TerminalWidth(router.label));
        addressWidth = std::max(addressWidth, router.options.address.size());
    }
    std::vector<LiveRow> rows;
    for (const auto& in : installs_) {
        const FleetRouter& router = *in->router;
        rows.push_back({PadTo(router.label.empty() ? "-" : router.label, nameWidth) + "  " +
                            PadTo(router.options.address, addressWidth) + "  " + RowOf(*in),
                        in->done ? LiveRow::State::Ended
                                 : in->running ? LiveRow::State::Running : LiveRow::State::Waiting});
    }
    // The summary table after the last frame lists every router.
    const std::vector<std::string> lines = LiveViewLines(rows, io_.rows ? io_.rows() : 0);
    std::string out;
    if (drawnRows_ > 0) out += "\x1b[" + std::to_string(drawnRows_) + "A";
    const int columns = io_.columns ? io_.columns() : 0;
    for (std::string line : lines) {
        // A line that wrapped would leave a row behind at each redraw.
        if (columns > 1) line = CutToWidth(line, static_cast<std::size_t>(columns - 1));
        out += "\r\x1b[2K" + line + "\n";
    }
    // Rows of a longer view before (the terminal grew shorter, or the count line came).
    out += "\x1b[J";
    drawnRows_ = final ? 0 : lines.size();
    io_.out(out);
}

int RunFleetCommand(const CliOptions& options, FleetRun::Io io, std::function<bool()> interrupted) {
    namespace fs = std::filesystem;
    auto refuse = [&io](const std::string& why) {
        io.err("morvane-cli: " + why + "\n");
        return static_cast<int>(kExitUsage);
    };
    const std::string& fleetFile = *options.fleet;
    std::optional<std::string> text = ReadFileBytes(fleetFile);
    if (!text) return refuse("the fleet file " + fleetFile + " cannot be read");
    FleetParse parsed = ParseFleetFile(*text, fleetFile, options);
    if (!parsed.error.empty()) return refuse(parsed.error);

    // Everything a row needs is checked before any install starts.
    std::error_code ec;
    std::vector<std::string> passwords;
    std::map<std::string, std::string> packageChecked;  // package path: why it cannot serve
    for (FleetRouter& router : parsed.routers) {
        const std::string where = fleetFile + ":" + std::to_string(router.line) + ": ";
        std::optional<std::string> password = EnvironmentVariable(router.passwordEnv);
        if (!password) return refuse(where + "password_env: the environment variable " + router.passwordEnv + " is not set");
        // An empty one is a variable that was meant to be filled: every login would fail, and
        // a router that locks its account after failed logins would lock it.
        if (password->empty()) return refuse(where + "password_env: the environment variable " + router.passwordEnv + " is empty");
        passwords.push_back(std::move(*password));
        const fs::path package = fs::absolute(PathFromUtf8(router.options.package), ec);
        if (!fs::is_regular_file(package, ec)) return refuse(where + "package: no file " + router.options.package);
        router.options.package = Utf8FromPath(package);
        // Read whole once for all the routers that install it, before any router is contacted.
        auto [checked, first] = packageChecked.emplace(router.options.package, std::string());
        if (first) checked->second = CheckFleetPackage(router.options.package, *router.options.answer);
        if (!checked->second.empty())
            return refuse(where + "package: " + router.options.package + ": " + checked->second);
    }
    // Nothing is made before these: a refused run leaves no folder behind.
    const int tftpPort = options.tftpPort ? *options.tftpPort : 69;
    SingleInstance portLock(std::string(Program::kInstanceLock) + "-tftp-" + std::to_string(tftpPort));
    if (!portLock.Acquire()) {
        if (portLock.Error().empty())
            return refuse("another morvane-cli run serves TFTP on port " + std::to_string(tftpPort) +
                          "; give this one another --tftp-port");
        io.err("morvane-cli: running without the TFTP port lock: " + portLock.Error() + "\n");
    }
    const int atOnce = std::min<int>(options.parallel, static_cast<int>(parsed.routers.size()));
    if (const long limit = RaiseOpenFileLimit(); limit > 0 && OpenFilesNeeded(atOnce) > limit) {
        const int most = InstallsWithin(limit);
        return refuse("--parallel " + std::to_string(atOnce) + ": " + std::to_string(atOnce) +
                      " installs at once need about " + std::to_string(OpenFilesNeeded(atOnce)) +
                      " open files, and this process may open " + std::to_string(limit) + " (ulimit -n)" +
                      (most > 0 ? "; give --parallel " + std::to_string(most) + " or less" : ""));
    }

    PollLoop loop;
    loop.SetErrorHandler([&io](const std::string& text) { io.err("morvane-cli: " + text + "\n"); });
    TFTPFleetServer tftp(loop);
    std::vector<std::string> tftpLog;
    tftp.OnLog = [&](const std::string& line) {
        tftpLog.push_back(line);
        if (!io.outIsTerminal) io.err("[fleet] " + line + "\n");
    };
    for (const FleetRouter& router : parsed.routers) {
        std::uint32_t ip = 0;
        SocketAddress::ParseIp(router.options.address, ip);
        tftp.AddRouter(ip);
    }
    if (const int err = tftp.Open("", static_cast<std::uint16_t>(tftpPort)); err != 0) {
        io.err("morvane-cli: the TFTP port " + std::to_string(tftpPort) + " cannot be opened: " +
               SocketErrorText(err) + " (" + std::to_string(err) + ")\n");
        return kExitFailure;
    }
    std::string logDir = CurrentFolder();
    LogFolder logFolder;
    if (options.logDir) {
        if (const std::string fault = logFolder.Make(*options.logDir); !fault.empty())
            return refuse("--log-dir " + *options.logDir + ": no folder that can be made (" + fault + ")");
        logDir = logFolder.Path();
    }
    // Its folder may be the log folder just made.
    if (options.report)
        if (const std::string fault = ReportPlaceFault(*options.report); !fault.empty()) {
            logFolder.Unmake();
            return refuse("--report " + *options.report + ": " + fault);
        }

    int status;
    std::vector<FleetResult> results;
    {
        FleetRun run(loop, tftp, options, std::move(parsed.routers), std::move(passwords), logDir, io, interrupted);
        status = run.Run();
        results = run.Results();
    }
    tftp.Close();

    if (!tftpLog.empty()) {
        std::string bytes;
        for (const std::string& line : tftpLog) bytes += line + "\n";
        std::string why;
        const std::string path = Utf8FromPath(PathFromUtf8(logDir) / "fleet-tftp.log");
        if (!WriteFileBytes(path, bytes, why)) io.err("morvane-cli: " + path + " could not be written: " + why + "\n");
    }
    io.out("\n" + FleetSummaryTable(results));
    if (options.report) {
        std::string why;
        if (!WriteFileBytes(*options.report, FleetReportJson(results, status), why))
            io.err("morvane-cli: the report " + *options.report + " could not be written: " + why + "\n");
    }
    if (options.inventory) {
        std::string why;
        if (!WriteFileBytes(*options.inventory, FleetInventoryCsv(results), why))
            io.err("morvane-cli: the inventory " + *options.inventory + " could not be written: " + why + "\n");
    }
    const char* words[] = {options.check ? "every router could be installed" : "every router installed",
                           options.check ? "check: not every router could be installed" : "failed", "bad options",
                           "refused", "interrupted"};
    io.out(std::string("morvane-cli: fleet ") + words[status] + " (exit status " + std::to_string(status) + ")\n");
    return status;
}
