/*
 * Turns the data of a run into text for two kinds of reader: a JSON document for programs, and a
 * table and a one-line summary for people. The JSON is joined by hand, so each piece brings its
 * own commas, and free text goes through JsonString, which keeps quotes and foreign bytes from
 * breaking the document. Unknown flash sizes become null in the JSON and a word in the table. A
 * plan may be written only once its order pointer is set, as the pointer is followed without a
 * test.
 */
#include "RunReport.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/text/Encoding.h"

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up compare as large values; as a signed char they
        // would be negative and miss the UTF-8 branch.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            // JSON is UTF-8: a byte that starts no whole character (a router's or a file
            // system's text in another encoding) becomes U+FFFD, the rest stays as it is.
            const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            // The first byte only suggests the length, and IsValidUtf8 decides. The size test
            // comes first because substr would quietly return a shorter piece at the end of the
            // text. A three-byte character cut off after E3 81 gives two U+FFFD, one for each
            // byte, since 81 suggests length 1.
            if (len > 1 && i + len <= s.size() && IsValidUtf8(std::string_view(s).substr(i, len))) {
                out.append(s, i, len);
                // The loop's own step takes the last byte of the character.
                i += len - 1;
            } else {
                out += "\xEF\xBF\xBD";
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

namespace {

// Questions are written with their answer, errors without that member. Each box starts a row of
// its own, and an empty list closes as [] on the same row.
std::string Boxes(const std::vector<RunReport::Box>& boxes, bool withAnswer) {
    std::string out = "[";
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const auto& b = boxes[i];
        out += i ? ",\n    " : "\n    ";
        out += "{\"title\": " + JsonString(b.caption) + ", \"text\": " + JsonString(b.text);
        if (withAnswer) out += ", \"answer\": " + JsonString(b.answer);
        out += "}";
    }
    return out + (boxes.empty() ? "]" : "\n  ]");
}

// Zero is a real size and stays 0; only a negative one, meaning unknown, becomes null.
std::string Number(std::int64_t n) { return n < 0 ? "null" : std::to_string(n); }

// The margin is printed as it stands, while free_after is null when the plan holds no estimate.
std::string OrderJson(const OrderPlan& p) {
    return std::string("{\"name\": ") + JsonString(p.order->name) + ", \"refused\": " + (p.refused ? "true" : "false") +
           ", \"reason\": " + JsonString(p.reason) + ", \"free_before\": " + Number(p.freeBefore) +
           ", \"package_bytes\": " + Number(p.packageBytes) + ", \"margin\": " + std::to_string(p.margin) +
           ", \"free_after\": " + (p.freeAfter ? std::to_string(*p.freeAfter) : std::string("null")) + "}";
}

std::string FilesJson(const std::vector<OrderPlan::File>& files) {
    std::string out = "[";
    // The separator is a plain character pointer, so the std::string after it is what makes the
    // plus join texts.
    for (std::size_t i = 0; i < files.size(); ++i)
        out += (i ? ", " : "") + std::string("{\"name\": ") + JsonString(files[i].name) +
               ", \"bytes\": " + Number(files[i].bytes) + "}";
    return out + "]";
}

std::string CheckBoxesJson(const std::vector<InstallCheck::Box>& boxes) {
    std::string out = "[";
    for (std::size_t i = 0; i < boxes.size(); ++i)
        out += (i ? ", " : "") + std::string("{\"title\": ") + JsonString(boxes[i].title) +
               ", \"text\": " + JsonString(boxes[i].text) + "}";
    return out + "]";
}

// A box's lines on one row: the Japanese texts run on without a blank where they were broken.
std::string Lines(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

}  // namespace

// Builds the line in two parts: what was found on the router, then what became of the old files
// whose deletion was left for after the restart.
std::string AfterRestartSummary(const RestartCheckResult& r) {
    if (!r.awaited) return {};
    auto release = [](const std::string& version, const std::string& patch) {
        return (version.empty() ? std::string("an unknown release") : version) + " patch " +
               (patch.empty() ? std::string("unknown") : patch);
    };
    std::string out = "after restart the router ";
    // The first case that holds is the one told, so the order matters: a router that came back but
    // refused the login is reported as refusing it, not as unreadable.
    if (r.checked) {
        out += "runs " + release(r.release, r.patch);
        if (!r.matched) out += ", not the package's " + release(r.expectedRelease, r.expectedPatch);
    } else if (r.loginRefused) {
        out += "refused the login";
    } else if (!r.back) {
        out += "did not come back within " + std::to_string(r.waitLimit) + " s";
    } else {
        out += "was back, but what runs could not be read";
    }
    // Once completed, the old files are mentioned only if they were deleted; otherwise the line
    // ends with what was found.
    if (r.completed) return out + (r.deferredDeleted ? "; the old files were deleted after the check" : "");
    // Here the work was not completed and old files are still listed. If the expected release
    // runs, their deletion is told as unfinished; in every other case, a router that did not come
    // back included, they are told as staying.
    if (!r.deferred.empty())
        out += r.checked && r.matched ? "; the old files' deletion did not finish" : "; the old files stay on the flash";
    return out;
}

// Reads r.check without testing r.checked, so call it only after a check has filled the plan. A
// list puts its label on its first row and leaves it blank on the others; an empty list shows a
// dash.
std::string CheckTable(const RunReport& r) {
    const InstallCheck& c = r.check;
    const OrderPlan& p = c.plan;
    auto bytes = [](std::int64_t n) { return n < 0 ? std::string("unknown") : std::to_string(n) + " bytes"; };
    auto row = [](const std::string& key, const std::string& value) {
        std::string k = key;
        // max keeps a key longer than 14 characters whole, where resize alone would cut it.
        // "order" gets nine blanks after it, and an empty key becomes 14 blanks, which lines up
        // the further rows of a list under the first.
        k.resize(std::max<std::size_t>(k.size(), 14), ' ');
        return "  " + k + value + "\n";
    };
    std::string out = "\nCheck of " + r.address + " (" + r.controlPath + ")\n";
    out += row("router", (r.routerModel.empty() ? std::string("unknown") : r.routerModel) + ", version " +
                             (r.routerVersion.empty() ? "unknown" : r.routerVersion) + ", patch " +
                             (r.routerPatch.empty() ? "none" : r.routerPatch) + ", security mode " +
                             (r.routerSecurity.empty() ? "unknown" : r.routerSecurity));
    out += row("order", std::string(p.order->name) + (p.refused ? " (refused)" : "") + ": " + p.reason);
    out += row("free flash", bytes(p.freeBefore) + " before, " +
                                 (p.freeAfter ? std::to_string(*p.freeAfter) + " bytes" : std::string("unknown")) +
                                 " after (estimated)");
    for (std::size_t i = 0; i < p.transfers.size(); ++i)
        out += row(i ? "" : "transfer", p.transfers[i].name + "  " + bytes(p.transfers[i].bytes));
    if (p.transfers.empty()) out += row("transfer", "-");
    for (std::size_t i = 0; i < p.deletions.size(); ++i) {
        // The match is by exact name. p.replaced only adds a note to a deletion's row and makes no
        // row itself, so a name that is not in p.deletions does not show.
        bool replaced = false;
        for (const auto& name : p.replaced) replaced = replaced || name == p.deletions[i].name;
        out += row(i ? "" : "delete", p.deletions[i].name + "  " + bytes(p.deletions[i].bytes) +
                                          (replaced ? "  (right before its own transfer)" : ""));
    }
    if (p.deletions.empty()) out += row("delete", "-");
    for (std::size_t i = 0; i < c.questions.size(); ++i)
        out += row(i ? "" : "questions", c.questions[i].title + ": " + Lines(c.questions[i].text));
    if (c.questions.empty()) out += row("questions", "-");
    for (std::size_t i = 0; i < c.stops.size(); ++i)
        out += row(i ? "" : "would stop", c.stops[i].title + ": " + Lines(c.stops[i].text));
    if (c.stops.empty()) out += row("would stop", "-");
    out += row("outcome", c.Installable() ? "could be installed" : "could not be installed");
    return out;
}

// refused_by, security_mode, order, check and after_restart are written only when there is
// something to tell, so a reader must take them as optional. Each ends with a comma, which is
// valid because files_sent always follows.
std::string RunReport::ToJson() const {
    std::string out = "{\n";
    out += "  \"outcome\": " + JsonString(outcome) + ",\n";
    out += "  \"exit_status\": " + std::to_string(exitStatus) + ",\n";
    out += "  \"package\": " + JsonString(package) + ",\n";
    out += "  \"address\": " + JsonString(address) + ",\n";
    out += "  \"control_path\": " + JsonString(controlPath) + ",\n";
    out += "  \"tftp_server\": {\"address\": " + JsonString(serverAddress) + ", \"found_by\": " +
           JsonString(serverAddressSource) + "},\n";
    out += "  \"router_before\": {\"model\": " + JsonString(routerModel) + ", \"version\": " +
           JsonString(routerVersion) + ", \"patch\": " + JsonString(routerPatch) + "},\n";
    if (!refusedBy.empty()) out += "  \"refused_by\": " + JsonString(refusedBy) + ",\n";
    if (!routerSecurity.empty()) out += "  \"security_mode\": " + JsonString(routerSecurity) + ",\n";
    // orderChosen guards the order pointer that OrderJson follows; the plan inside check is a
    // separate one, guarded by checked.
    if (orderChosen) out += "  \"order\": " + OrderJson(order) + ",\n";
    if (checked) {
        out += "  \"check\": {\"installable\": " + std::string(check.Installable() ? "true" : "false") +
               ",\n    \"plan\": " + OrderJson(check.plan) + ",\n    \"transfers\": " + FilesJson(check.plan.transfers) +
               ",\n    \"deletions\": " + FilesJson(check.plan.deletions) + ",\n    \"replaced\": [";
        for (std::size_t i = 0; i < check.plan.replaced.size(); ++i)
            out += (i ? ", " : "") + JsonString(check.plan.replaced[i]);
        out += "],\n    \"questions\": " + CheckBoxesJson(check.questions) +
               ",\n    \"stops\": " + CheckBoxesJson(check.stops) + "},\n";
    }
    if (afterRestart.awaited) {
        const RestartCheckResult& a = afterRestart;
        // null says that the running release was not read; an empty string says that the check was
        // made but holds no text for it.
        auto text = [&a](const std::string& value) { return a.checked ? JsonString(value) : std::string("null"); };
        out += "  \"after_restart\": {\"wait_limit_seconds\": " + std::to_string(a.waitLimit) +
               ", \"waited_seconds\": " + std::to_string(a.waitedSeconds) + ", \"back\": " + (a.back ? "true" : "false") +
               ", \"login_refused\": " + (a.loginRefused ? "true" : "false") + ",\n    \"release\": " + text(a.release) +
               ", \"patch\": " + text(a.patch) + ", \"expected_release\": " + JsonString(a.expectedRelease) +
               ", \"expected_patch\": " + JsonString(a.expectedPatch) + ", \"matched\": " + (a.matched ? "true" : "false") +
               ",\n    \"deferred_deletions\": [";
        for (std::size_t i = 0; i < a.deferred.size(); ++i) out += (i ? ", " : "") + JsonString(a.deferred[i]);
        out += std::string("], \"deferred_deleted\": ") + (a.deferredDeleted ? "true" : "false") + "},\n";
    }
    out += "  \"files_sent\": [";
    for (std::size_t i = 0; i < files.size(); ++i) {
        char secs[32];
        std::snprintf(secs, sizeof secs, "%.3f", files[i].seconds);
        out += i ? ",\n    " : "\n    ";
        out += "{\"name\": " + JsonString(files[i].name) + ", \"bytes\": " + std::to_string(files[i].bytes) +
               ", \"seconds\": " + secs + "}";
    }
    // With no files sent, the bracket closes on the row where it opened.
    out += files.empty() ? "],\n" : "\n  ],\n";
    out += "  \"questions\": " + Boxes(questions, true) + ",\n";
    out += "  \"errors\": " + Boxes(errors, false) + ",\n";
    out += "  \"logs\": [";
    for (std::size_t i = 0; i < logs.size(); ++i) out += (i ? ", " : "") + JsonString(logs[i]);
    // logs is the last member and takes no comma after it, so a new member belongs before it.
    out += "]\n}\n";
    return out;
}
