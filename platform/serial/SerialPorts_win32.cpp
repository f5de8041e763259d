/*
 * Builds the Windows port list by walking the values of one registry key, converting each port
 * name to UTF-8 and skipping names already listed. ComNumber then gives the sort its numeric key.
 * A key that cannot be opened yields an empty list, not an error.
 */
#include "SerialPorts.h"

#include <windows.h>

#include <algorithm>

#include "platform/text/WinText.h"

namespace {

// The number of a "COMn" name, 0 for any other name.
unsigned long ComNumber(const std::string& name) {
    // The prefix must be all upper or all lower case: "Com9" gives 0.
    if (name.size() < 4 || (name.compare(0, 3, "COM") != 0 && name.compare(0, 3, "com") != 0)) return 0;
    unsigned long n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        // Testing n before the multiplication keeps it at 1000009 or less, so it cannot overflow.
        if (name[i] < '0' || name[i] > '9' || n > 100000) return 0;
        n = n * 10 + static_cast<unsigned long>(name[i] - '0');
    }
    return n;
}

}  // namespace

std::vector<SerialPortName> SystemSerialPorts::Ports() const {
    std::vector<SerialPortName> ports;
    HKEY key = nullptr;
    // Each value names a driver's device and holds the port name it was given ("COM9").
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return ports;
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        DWORD valueNameLength = sizeof valueName / sizeof valueName[0];
        wchar_t data[256] = {};
        DWORD dataBytes = sizeof data - sizeof data[0];  // room for the end a value may lack
        DWORD type = 0;
        const LONG result = RegEnumValueW(key, index, valueName, &valueNameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataBytes);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || type != REG_SZ) continue;
        // The size is in bytes and may include the terminator: "COM9" stored with one is 10 bytes,
        // 5 units, trimmed to 4 below.
        std::size_t length = dataBytes / sizeof(wchar_t);
        while (length > 0 && data[length - 1] == L'\0') --length;
        if (length == 0) continue;
        const std::string name = WideToUtf8(data, static_cast<int>(length));
        if (std::none_of(ports.begin(), ports.end(), [&name](const SerialPortName& p) { return p.name == name; }))
            ports.push_back({name, name});
    }
    RegCloseKey(key);
    std::sort(ports.begin(), ports.end(), [](const SerialPortName& a, const SerialPortName& b) {
        const unsigned long na = ComNumber(a.name), nb = ComNumber(b.name);
        // By value, COM9 comes before COM10; as text it would come after.
        if (na != nb && na && nb) return na < nb;
        // Numbered ports go ahead of names without a number.
        if ((na != 0) != (nb != 0)) return na != 0;
        return a.name < b.name;
    });
    return ports;
}
