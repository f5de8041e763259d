#include "FleetInventory.h"

namespace {

std::string Field(const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string out = "\"";
    for (char c : value) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace

std::string FleetInventoryCsv(const std::vector<FleetResult>& results) {
    std::string out = "label,address,model,version,patch,security_mode,flash_free,outcome\r\n";
    for (const FleetResult& r : results) {
        const RunReport& p = r.report;
        const std::int64_t free = p.check.plan.freeBefore;
        const std::string fields[] = {r.label,        r.address,        p.routerModel,
                                      p.routerVersion, p.routerPatch,   p.routerSecurity,
                                      free < 0 ? std::string() : std::to_string(free), r.Outcome()};
        std::string row;
        for (const std::string& f : fields) row += (row.empty() ? "" : ",") + Field(f);
        out += row + "\r\n";
    }
    return out;
}
