#include "LogWriter.h"

#include <cstdio>

#include "platform/ui/Dialogs.h"
#include "platform/files/FileIO.h"
#include "platform/files/FileLookup.h"
#include "sequence/RunRecord.h"

namespace {

const char* const kWriteErrorCaption = "書き込みエラー";

// "debug.log", "debug-1.log", "debug-2.log", ...
std::string NumberedName(const std::string& name, int n) {
    if (n == 0) return name;
    const std::size_t dot = name.rfind('.');
    const std::string suffix = "-" + std::to_string(n);
    return dot == std::string::npos ? name + suffix : name.substr(0, dot) + suffix + name.substr(dot);
}

// The temporary folder is shared with other users: a log goes there only as a new file of
// its own, never into a file, or through a link, that somebody else put under its name.
bool WriteNewFileInFolder(const std::string& folder, const std::string& name, const std::string& bytes,
                          std::string& path, std::string& reason) {
    for (int n = 0; n < 100; ++n) {
        path = JoinPath(folder, NumberedName(name, n));
        switch (CreateNewFileBytes(path, bytes, reason)) {
            case NewFileResult::Written: return true;
            case NewFileResult::Exists: continue;
            case NewFileResult::Failed: return false;
        }
    }
    return false;
}

}  // namespace

std::string LogWriter::StatusLogName(const LocalDateTime& t) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d%02d%02d_%02d%02d%02d.log", t.year % 100, t.month, t.day, t.hour, t.minute,
                  t.second);
    return name;
}

LogWriter::Result LogWriter::WriteRunLogs(const RunRecord& run, const std::string& startupDir,
                                          const std::string& tempDir, bool errorExit) {
    Result result;
    std::string status = run.StatusText();
    const std::string transcript = run.Transcript();
    // The status log ends with the address the router was told to fetch the files from, on a
    // line of its own: whoever reads a failed transfer's log sees which network it went to.
    const std::string serverLine = ServerAddressLogLine(run.TFTPServerAddress());
    if (!status.empty() && !serverLine.empty()) {
        if (status.back() != '\n') status += "\r\n";
        status += serverLine;
    }

    struct Log {
        std::string name;
        std::string bytes;
    };
    // In the encoding the system's own text tools read: the ANSI code page on Windows. A run
    // that failed before the status window showed anything still leaves what the router said
    // on the way to the failure.
    std::vector<Log> logs;
    if (!status.empty()) logs.push_back({StatusLogName(clock_.LocalNow()), ToSystemTextEncoding(status)});
    if (errorExit && (!status.empty() || !transcript.empty()))
        logs.push_back({"debug.log", ToSystemTextEncoding(transcript)});
    if (logs.empty()) return result;

    std::string firstReason;
    std::string failedText;
    for (const Log& log : logs) {
        const std::string path = JoinPath(startupDir, log.name);
        std::string reason;
        if (WriteFileBytes(path, log.bytes, reason)) {
            result.written.push_back({path, false});
            continue;
        }
        if (firstReason.empty()) firstReason = reason;
        // The operator must not lose the log, nor be kept from ending the program.
        std::string fallback, fallbackReason;
        if (WriteNewFileInFolder(tempDir, log.name, log.bytes, fallback, fallbackReason)) {
            result.written.push_back({fallback, true});
        } else {
            result.failed.push_back(path);
            failedText += path + "\r\n(" + reason + ")\r\n" + fallback + "\r\n(" + fallbackReason + ")\r\n";
        }
    }

    std::string movedText;
    for (const Written& w : result.written)
        if (w.fellBack) movedText += w.path + "\r\n";
    if (!movedText.empty()) {
        dialogs_.Warning(kWriteErrorCaption, "ログファイルを次のフォルダに書き込めませんでした。\r\n" + startupDir +
                                                 "\r\n(" + firstReason + ")\r\n\r\n代わりに次の場所に書き込みました。\r\n" +
                                                 movedText);
    }
    if (!failedText.empty()) {
        dialogs_.Error(kWriteErrorCaption, "ログファイルを書き込めませんでした。\r\n" + failedText);
    }
    return result;
}
