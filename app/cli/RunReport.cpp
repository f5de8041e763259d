#include "RunReport.h"

#include <cstdio>
#include <string_view>

#include "platform/text/Encoding.h"

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            // JSON is UTF-8: a byte that starts no whole character (a router's or a file
            // system's text in another encoding) becomes U+FFFD, the rest stays as it is.
            const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (len > 1 && i + len <= s.size() && IsValidUtf8(std::string_view(s).substr(i, len))) {
                out.append(s, i, len);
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

}  // namespace

std::string RunReport::ToJson() const {
    std::string out = "{\n";
    out += "  \"outcome\": " + JsonString(outcome) + ",\n";
    out += "  \"exit_status\": " + std::to_string(exitStatus) + ",\n";
    out += "  \"package\": " + JsonString(package) + ",\n";
    out += "  \"address\": " + JsonString(address) + ",\n";
    out += "  \"control_path\": " + JsonString(controlPath) + ",\n";
    out += "  \"router_before\": {\"model\": " + JsonString(routerModel) + ", \"version\": " +
           JsonString(routerVersion) + ", \"patch\": " + JsonString(routerPatch) + "},\n";
    if (!refusedBy.empty()) out += "  \"refused_by\": " + JsonString(refusedBy) + ",\n";
    out += "  \"files_sent\": [";
    for (std::size_t i = 0; i < files.size(); ++i) {
        char secs[32];
        std::snprintf(secs, sizeof secs, "%.3f", files[i].seconds);
        out += i ? ",\n    " : "\n    ";
        out += "{\"name\": " + JsonString(files[i].name) + ", \"bytes\": " + std::to_string(files[i].bytes) +
               ", \"seconds\": " + secs + "}";
    }
    out += files.empty() ? "],\n" : "\n  ],\n";
    out += "  \"questions\": " + Boxes(questions, true) + ",\n";
    out += "  \"errors\": " + Boxes(errors, false) + ",\n";
    out += "  \"logs\": [";
    for (std::size_t i = 0; i < logs.size(); ++i) out += (i ? ", " : "") + JsonString(logs[i]);
    out += "]\n}\n";
    return out;
}
