#include "FleetSummary.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// Indexed by exit status, 0 to 4, so the order is fixed: status 3 has to find "refused".
const char* const kOutcomes[] = {"success", "failure", "usage", "refused", "interrupted"};

std::string Pad(const std::string& text, std::size_t width) {
    const std::size_t w = TerminalWidth(text);
    return text + std::string(w < width ? width - w : 0, ' ');
}

std::string Indent(const std::string& json, const std::string& by) {
    std::string out;
    for (std::size_t i = 0; i < json.size(); ++i) {
        out += json[i];
        // The last newline gets no indent and is stripped below, so the caller's closing brace can
        // follow directly. JsonString escapes newlines inside values, so only layout breaks are
        // touched.
        if (json[i] == '\n' && i + 1 < json.size()) out += by;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The code point that starts at s[i], and the bytes it takes.
std::uint32_t NextCodePoint(const std::string& s, std::size_t i, std::size_t& n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp = c;
    n = 1;
    // The lead byte gives the length and the first bits; the loop adds six bits per further byte.
    // E6 97 A5 starts as 6, becomes 0x197, then 0x65E5. n keeps the announced length even when the
    // text ends early, so i + n can pass the end.
    if (c >= 0xF0) n = 4, cp = c & 0x07;
    else if (c >= 0xE0) n = 3, cp = c & 0x0F;
    else if (c >= 0xC0) n = 2, cp = c & 0x1F;
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

std::size_t ColumnsOf(std::uint32_t cp) {
    // Ranges drawn two columns wide: 0x65E5 lies in 0x2E80 to 0xA4CF and counts 2, while halfwidth
    // katakana from 0xFF61 on count 1.
    const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                      (cp >= 0xFFE0 && cp <= 0xFFE6) || cp >= 0x20000;
    return wide ? 2 : 1;
}

}  // namespace

std::size_t TerminalWidth(const std::string& s) {
    std::size_t width = 0;
    for (std::size_t i = 0, n = 0; i < s.size(); i += n) width += ColumnsOf(NextCodePoint(s, i, n));
    return width;
}

std::string CutToWidth(const std::string& s, std::size_t width) {
    std::size_t used = 0, i = 0;
    for (std::size_t n = 0; i < s.size(); i += n) {
        const std::size_t w = ColumnsOf(NextCodePoint(s, i, n));
        if (used + w > width) break;
        used += w;
    }
    // A cut-off last character can carry i beyond the end, hence the min. With width 3, two wide
    // characters of three bytes each give 3 bytes back: the second would need a fourth column.
    return s.substr(0, std::min(i, s.size()));
}

std::vector<std::string> LiveViewLines(const std::vector<LiveRow>& rows, int terminalRows) {
    std::vector<std::string> lines;
    const std::size_t room = static_cast<std::size_t>(std::max(terminalRows - 1, 1));
    if (terminalRows <= 0 || rows.size() <= room) {
        for (const LiveRow& row : rows) lines.push_back(row.text);
        return lines;
    }
    std::size_t counts[3] = {};
    for (const LiveRow& row : rows) ++counts[static_cast<int>(row.state)];
    for (LiveRow::State state : {LiveRow::State::Running, LiveRow::State::Ended, LiveRow::State::Waiting})
        for (const LiveRow& row : rows)
            if (row.state == state && lines.size() + 1 < room) lines.push_back(row.text);
    lines.push_back(std::to_string(rows.size()) + " routers: " + std::to_string(counts[1]) + " running, " +
                    std::to_string(counts[0]) + " waiting, " + std::to_string(counts[2]) + " ended; " +
                    std::to_string(lines.size()) + " shown");
    return lines;
}

std::string FleetResult::Outcome() const {
    if (!started) return heldBy.empty() ? "interrupted (not started)" : "not started (" + heldBy + ")";
    if (report.checked && (status == 0 || status == 1)) {
        if (status == 0) return "could be installed";
        const std::string why = !report.check.stops.empty() ? report.check.stops.front().title : failedBox;
        return "could not be installed" + (why.empty() ? std::string() : ": " + why);
    }
    switch (status) {
        case 0: return "installed";
        case 3: return "refused";
        case 4: return "interrupted";
        default:
            if (status == 1 && report.afterRestart.awaited && !report.afterRestart.completed)
                return "failed: " + AfterRestartSummary(report.afterRestart);
            return failedBox.empty() ? "failed" : "failed: " + failedBox;
    }
}

int FleetExitStatus(const std::vector<FleetResult>& results, bool interrupted) {
    bool failed = false, refused = false;
    for (const FleetResult& r : results) {
        if (!r.started && !r.heldBy.empty()) continue;
        if (!r.started || r.status == 4) interrupted = true;
        else if (r.status == 1 || r.status == 2) failed = true;
        else if (r.status == 3) refused = true;
    }
    if (interrupted) return 4;
    if (failed) return 1;
    return refused ? 3 : 0;
}

std::string FleetSummaryTable(const std::vector<FleetResult>& results) {
    const char* const heads[] = {"label", "address", "model", "version", "outcome", "minutes"};
    std::vector<std::vector<std::string>> rows;
    rows.push_back({heads, heads + 6});
    for (const FleetResult& r : results) {
        char minutes[32];
        std::snprintf(minutes, sizeof minutes, "%.1f", r.minutes);
        rows.push_back({r.label.empty() ? "-" : r.label, r.address, r.report.routerModel.empty() ? "-" : r.report.routerModel,
                        r.report.routerVersion.empty() ? "-" : r.report.routerVersion, r.Outcome(),
                        r.started ? minutes : "-"});
    }
    // The heading row is measured too, so no column is narrower than its title. As each width is a
    // maximum, the subtraction for the minutes below cannot go under zero.
    std::size_t widths[6] = {};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < 6; ++c) widths[c] = std::max(widths[c], TerminalWidth(row[c]));
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < 6; ++c) {
            // The minutes stand right-aligned at the end.
            if (c == 5) line += std::string(widths[5] - TerminalWidth(row[5]), ' ') + row[5];
            else line += Pad(row[c], widths[c]) + "  ";
        }
        out += line + "\n";
    }
    return out;
}

std::string FleetReportJson(const std::vector<FleetResult>& results, int exitStatus) {
    std::string out = "{\n";
    out += "  \"outcome\": " + JsonString(kOutcomes[exitStatus]) + ",\n";
    out += "  \"exit_status\": " + std::to_string(exitStatus) + ",\n";
    int counts[5] = {};
    int held = 0;
    for (const FleetResult& r : results) {
        if (!r.started && !r.heldBy.empty()) ++held;
        else ++counts[r.started ? r.status : 4];
    }
    out += "  \"routers_total\": " + std::to_string(results.size()) + ",\n";
    out += "  \"installed\": " + std::to_string(counts[0]) + ", \"failed\": " + std::to_string(counts[1] + counts[2]) +
           ", \"refused\": " + std::to_string(counts[3]) + ", \"interrupted\": " + std::to_string(counts[4]) +
           ", \"not_started\": " + std::to_string(held) + ",\n";
    out += "  \"routers\": [";
    for (std::size_t i = 0; i < results.size(); ++i) {
        const FleetResult& r = results[i];
        char minutes[32];
        std::snprintf(minutes, sizeof minutes, "%.2f", r.minutes);
        out += i ? ",\n    " : "\n    ";
        out += "{\"label\": " + JsonString(r.label) + ", \"address\": " + JsonString(r.address) +
               ", \"outcome\": " + JsonString(r.Outcome()) + ", \"minutes\": " + minutes + ",\n";
        out += "     \"report\": " + Indent(r.report.ToJson(), "     ") + "}";
    }
    out += results.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}
