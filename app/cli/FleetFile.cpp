#include "FleetFile.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "platform/net/DottedAddress.h"
#include "platform/net/HostInfo.h"
#include "platform/net/Socket.h"
#include "platform/text/Encoding.h"

const char* const kFleetColumns[] = {"address", "label", "user", "password_env", "package", "serial", "baud",
                                     "data_bits", "parity", "stop_bits", "flow", "telnet_port", "order", nullptr};

namespace {

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// One line of CSV: fields separated by commas, a field in double quotes may hold commas and
// doubled quotes; blanks around a field are dropped. The fault as text, else "" (fields then
// holds the fields read up to the faulty one).
std::string SplitCsvLine(const std::string& line, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    bool quoted = false;   // inside quotes
    bool wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && Trim(field).empty() && !wasQuoted) {
            field.clear();
            quoted = wasQuoted = true;
        } else if (c == ',') {
            fields.push_back(wasQuoted ? field : Trim(field));
            field.clear();
            wasQuoted = false;
        } else if (wasQuoted && c != ' ' && c != '\t') {
            // "r1"x: a sheet never writes it, and whether x belongs to the field is a guess.
            return "text after the closing quote";
        } else if (!wasQuoted) {
            field += c;
        }
    }
    if (quoted) return "a quoted field is not closed";
    fields.push_back(wasQuoted ? field : Trim(field));
    return "";
}

// A folder name the row's logs may have: no separators, no "." or "..", nothing unprintable.
bool FolderNameOk(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Read as unsigned, since with a signed char the bytes of UTF-8 letters would be negative and
    // be refused by the < 0x20 test.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            return false;
    // Windows drops a trailing space or dot, so "r1." would share the folder of "r1".
    return name.back() != ' ' && name.back() != '.';
}

// The file as UTF-8 text. A sheet saves CSV as UTF-8, with or without a byte order mark, or
// (on a Japanese Windows) in the system's code page, CP932. UTF-8 is tried first: CP932 text
// with anything but ASCII in it is almost never valid UTF-8. Nothing, and the line to blame in
// badLine with the reason in why, when the bytes are neither.
std::optional<std::string> FleetFileText(std::string_view bytes, int& badLine, std::string& why) {
    const bool bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (bom) bytes.remove_prefix(3);
    if (IsValidUtf8(bytes)) return std::string(bytes);
    // A byte order mark says UTF-8: its faulty lines are not read as CP932.
    if (!bom)
        if (std::optional<std::string> converted = Cp932ToUtf8(bytes)) return converted;
    // CP932 never has a line feed inside a character, so the file goes wrong in one line.
    int firstNotUtf8 = 0;
    std::size_t at = 0;
    for (int n = 1; at <= bytes.size(); ++n) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        if (IsValidUtf8(line)) continue;
        if (firstNotUtf8 == 0) firstNotUtf8 = n;
        if (bom || !Cp932ToUtf8(line)) {
            badLine = n;
            why = bom ? "not UTF-8, as the byte order mark at the start says" : "neither UTF-8 nor Shift-JIS (CP932) text";
            return std::nullopt;
        }
    }
    // Each line is one or the other, but the file is not all of one.
    badLine = firstNotUtf8;
    why = "Shift-JIS (CP932) text in a file that has UTF-8 text too";
    return std::nullopt;
}

// A host name as a resolver is asked for one: letters, digits, hyphens and dots, one letter at
// least (so that a mistyped address is told as such, not looked up).
bool LooksLikeHostName(const std::string& text) {
    if (text.empty() || text.size() > 253 || text.front() == '.' || text.front() == '-') return false;
    bool letter = false;
    for (unsigned char c : text) {
        if (std::isalpha(c)) letter = true;
        else if (!std::isdigit(c) && c != '-' && c != '.') return false;
    }
    return letter;
}

std::string DottedText(std::uint32_t ip) {
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." + std::to_string((ip >> 8) & 0xFF) +
           "." + std::to_string(ip & 0xFF);
}

// The command-line option of a column that has one.
const std::map<std::string, std::string> kColumnOption = {
    {"serial", "--serial"},       {"baud", "--baud"},     {"data_bits", "--data-bits"},
    {"parity", "--parity"},       {"stop_bits", "--stop-bits"}, {"flow", "--flow"},
    {"telnet_port", "--telnet-port"}, {"user", "--user"}, {"order", "--order"},
};

}  // namespace

FleetParse ParseFleetFile(const std::string& textIn, const std::string& fileName, const CliOptions& defaults,
                          const HostResolver& resolve) {
    FleetParse r;
    auto refuse = [&](int line, const std::string& field, const std::string& why) {
        r.routers.clear();
        r.error = fileName + ":" + std::to_string(line) + ": " + (field.empty() ? "" : field + ": ") + why;
        return r;
    };

    int badLine = 0;
    std::string why;
    const std::optional<std::string> decoded = FleetFileText(textIn, badLine, why);
    if (!decoded) return refuse(badLine, "", why);
    const std::string& text = *decoded;

    std::vector<std::string> header;
    // Routers are told apart by the address they are, however it was written.
    std::map<std::uint32_t, std::pair<int, std::string>> lineOfAddress;
    std::map<std::string, int> lineOfSerial, lineOfName;
    int lineNo = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;

        std::vector<std::string> fields;
        if (const std::string fault = SplitCsvLine(line, fields); !fault.empty()) {
            const std::size_t at = fields.size();
            return refuse(lineNo, at < header.size() ? header[at] : "field " + std::to_string(at + 1), fault);
        }
        if (header.empty()) {
            std::set<std::string> seen;
            for (std::string& name : fields) {
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                bool known = false;
                for (const char* const* c = kFleetColumns; *c; ++c) known = known || name == *c;
                if (!known) {
                    std::string list;
                    for (const char* const* c = kFleetColumns; *c; ++c) list += (list.empty() ? "" : ", ") + std::string(*c);
                    return refuse(lineNo, name.empty() ? "(empty column name)" : name,
                                  "no such column; the columns are " + list);
                }
                if (!seen.insert(name).second) return refuse(lineNo, name, "the column is named twice");
            }
            if (!seen.count("address")) return refuse(lineNo, "address", "the header row has no address column");
            header = fields;
            continue;
        }
        if (fields.size() != header.size())
            return refuse(lineNo, "", std::to_string(fields.size()) + " fields, the header row has " +
                                          std::to_string(header.size()));

        FleetRouter router;
        router.line = lineNo;
        router.options = defaults;
        router.options.fleet.reset();
        if (defaults.passwordEnv) router.passwordEnv = *defaults.passwordEnv;
        for (std::size_t i = 0; i < header.size(); ++i) {
            const std::string& name = header[i];
            const std::string& value = fields[i];
            if (name == "address") {
                std::uint32_t ip = 0;
                if (value.empty()) return refuse(lineNo, name, "every router needs its IPv4 address");
                if (ParseDottedDecimal(value, ip)) {
                    if (ip == 0 || ip == 0xFFFFFFFF) return refuse(lineNo, name, "not an IPv4 address: \"" + value + "\"");
                } else if (LooksLikeHostName(value)) {
                    const std::string resolved = (resolve ? resolve : HostResolver(ResolveFirstIPv4))(value);
                    if (!ParseDottedDecimal(resolved, ip) || ip == 0 || ip == 0xFFFFFFFF)
                        return refuse(lineNo, name, "the host name \"" + value + "\" has no IPv4 address");
                } else {
                    return refuse(lineNo, name, "not an IPv4 address or host name: \"" + value + "\"");
                }
                router.address = value;
                router.options.address = DottedText(ip);
            } else if (name == "label") {
                if (!value.empty() && !FolderNameOk(value))
                    return refuse(lineNo, name, "\"" + value + "\" cannot name the router's log folder");
                router.label = value;
            } else if (name == "password_env") {
                if (!value.empty()) router.passwordEnv = value;
            } else if (name == "package") {
                if (!value.empty()) router.options.package = value;
            } else if (!value.empty()) {
                // Checked and taken as the command line takes the same option.
                const std::string& option = kColumnOption.at(name);
                CliParse one = ParseCliOptions({option, value, "--address", "0.0.0.1", "package.ini"});
                if (!one.error.empty()) {
                    std::string why = one.error;
                    if (why.compare(0, option.size() + 2, option + ": ") == 0) why.erase(0, option.size() + 2);
                    return refuse(lineNo, name, why);
                }
                CliOptions& o = router.options;
                const CliOptions& p = one.options;
                if (name == "serial") o.serialPort = p.serialPort;
                else if (name == "baud") o.baud = p.baud;
                else if (name == "data_bits") o.dataBits = p.dataBits;
                else if (name == "parity") o.parity = p.parity;
                else if (name == "stop_bits") o.stopBits = p.stopBits;
                else if (name == "flow") o.flow = p.flow;
                else if (name == "telnet_port") o.telnetPort = p.telnetPort;
                else if (name == "user") o.user = p.user;
                else if (name == "order") o.order = p.order;
            }
        }
        if (router.options.package.empty())
            return refuse(lineNo, "package", "no package: give a package column or PACKAGE.ini on the command line");
        if (router.passwordEnv.empty())
            return refuse(lineNo, "password_env",
                          "no password: give a password_env column or --password-env (fleet mode asks nothing)");

        std::uint32_t ip = 0;
        ParseDottedDecimal(router.options.address, ip);
        if (auto [first, added] = lineOfAddress.emplace(ip, std::make_pair(lineNo, router.address)); !added) {
            // Told as written; a router written two ways is told by both, and by its address
            // when neither spelling is it.
            const std::string& there = first->second.second;
            std::string why = router.address + " is the router of line " + std::to_string(first->second.first) + " too";
            if (there != router.address) {
                why += ", given there as " + there;
                if (there != router.options.address && router.address != router.options.address)
                    why += " (" + router.options.address + ")";
            }
            return refuse(lineNo, "address", why);
        }
        if (router.options.serialPort) {
            if (auto [first, added] = lineOfSerial.emplace(*router.options.serialPort, lineNo); !added)
                return refuse(lineNo, "serial", *router.options.serialPort + " is the port of line " +
                                                    std::to_string(first->second) + " too");
        }
        // Each router keeps its logs in a folder of its own.
        if (auto [first, added] = lineOfName.emplace(router.Name(), lineNo); !added)
            return refuse(lineNo, router.label.empty() ? "address" : "label",
                          "\"" + router.Name() + "\" names the log folder of line " + std::to_string(first->second) +
                              " too");
        r.routers.push_back(std::move(router));
    }
    if (header.empty()) return refuse(lineNo, "", "no header row (address, label, ...)");
    if (r.routers.empty()) return refuse(lineNo, "", "no router is listed");
    return r;
}
