#include "SerialPorts.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A tty of the kernel's serial core that stands for hardware. Every tty with a device behind it
// in /sys/class/tty is one (USB adapters, ACM modems, on-board UARTs of other drivers), except
// the 8250 driver's placeholders: ttyS ports for which no UART was found, of type 0.
bool IsHardwareTty(const fs::path& classEntry) {
    std::error_code ec;
    if (!fs::exists(classEntry / "device", ec)) return false;
    const std::string name = classEntry.filename().string();
    if (!StartsWith(name, "ttyS")) return true;
    std::ifstream type(classEntry / "type");
    int value = 0;
    return type && (type >> value) && value != 0;
}

// Orders names with numbers by their value: ttyUSB2 before ttyUSB10.
bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = a[i] >= '0' && a[i] <= '9', db = b[j] >= '0' && b[j] <= '9';
        if (da && db) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9') ++ei;
            while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9') ++ej;
            std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

}  // namespace

std::vector<SerialPortName> ListSerialPorts(const std::string& root) {
    std::error_code ec;
    const fs::path base = root.empty() ? fs::path("/") : fs::path(root);
    const fs::path dev = base / "dev";
    // As the system names it, whatever root stands in for it.
    auto shown = [](const std::string& relative) { return "/" + relative; };
    auto opened = [&base](const std::string& relative) {
        std::string b = base.string();
        if (b.empty() || b.back() != '/') b += '/';
        return b + relative;
    };

    // The devices, by their name under /dev.
    std::vector<std::string> devices;
    for (fs::directory_iterator it(base / "sys" / "class" / "tty", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code existsEc;
        if (IsHardwareTty(it->path()) && fs::exists(dev / name, existsEc)) devices.push_back(name);
    }
    // Without sysfs (some containers) the USB adapters still show by their names.
    for (fs::directory_iterator it(dev, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if ((StartsWith(name, "ttyUSB") || StartsWith(name, "ttyACM")) &&
            std::find(devices.begin(), devices.end(), name) == devices.end())
            devices.push_back(name);
    }

    // The stable names udev gives them, by the device each leads to.
    std::map<std::string, std::string> byId;
    const fs::path canonicalDev = fs::weakly_canonical(dev, ec);
    for (fs::directory_iterator it(dev / "serial" / "by-id", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkEc;
        const fs::path target = fs::canonical(it->path(), linkEc);
        if (linkEc || target.parent_path() != canonicalDev) continue;
        const std::string device = target.filename().string();
        const std::string link = it->path().filename().string();
        auto known = byId.find(device);
        if (known == byId.end() || NaturalLess(link, known->second)) byId[device] = link;
        if (std::find(devices.begin(), devices.end(), device) == devices.end()) devices.push_back(device);
    }

    std::vector<SerialPortName> ports;
    for (const std::string& device : devices) {
        auto id = byId.find(device);
        if (id != byId.end())
            ports.push_back({id->second, opened("dev/serial/by-id/" + id->second)});
        else
            ports.push_back({shown("dev/" + device), opened("dev/" + device)});
    }
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortName& a, const SerialPortName& b) { return NaturalLess(a.name, b.name); });
    return ports;
}

std::vector<SerialPortName> SystemSerialPorts::Ports() const { return ListSerialPorts("/"); }
