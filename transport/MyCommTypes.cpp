/*
 * Converts event sets to line masks and defines the speed table.
 */
#include "MyCommTypes.h"

// The set's bits already are the mask: evRxChar and evTxEmpty give 1 + 4 = 5.
std::uint32_t EventsToMask(TMyCommEvents events) { return events.Bits(); }

const std::array<TBaudTable, 15> BaudTable = {{
    {110, "110bps"},
    {300, "300bps"},
    {600, "600bps"},
    {1200, "1200bps"},
    {2400, "2400bps"},
    {4800, "4800bps"},
    {9600, "9600bps"},
    {14400, "14400bps"},
    {19200, "19200bps"},
    {38400, "38400bps"},
    {56000, "56000bps"},
    {57600, "57600bps"},
    {115200, "115200bps"},
    {128000, "128000bps"},
    {256000, "256000bps"},
}};
