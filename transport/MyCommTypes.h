#pragma once
// The serial port component's settings types, event handler types, line event masks and
// the table of the speeds offered to the operator.

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "EnumSet.h"

class TMyComm;

enum TMyCommByteSize : std::uint8_t { cbs4, cbs5, cbs6, cbs7, cbs8 };
enum TMyCommParity : std::uint8_t { cpNone, cpOdd, cpEven, cpMark, cpSpace };
enum TMyCommStopBits : std::uint8_t { csb1, csb15, csb2 };

enum TMyCommFlowControl : std::uint8_t { cfXonXoff, cfDtrDsr, cfRtsCts };
using TMyCommFlowControls = EnumSet<TMyCommFlowControl>;

enum TMyCommEvent : std::uint8_t {
    evRxChar,
    evRxFlag,
    evTxEmpty,
    evCts,
    evDsr,
    evRlsd,
    evBreak,
    evErr,
    evRing,
    evPerr,
    evRx80full,
    evEvent1,
    evEvent2,
};
using TMyCommEvents = EnumSet<TMyCommEvent>;

// The mask bit of a line event; the values are the platform's own event flags.
constexpr std::uint32_t EventMaskBit(TMyCommEvent e) { return TMyCommEvents::Bit(e); }
std::uint32_t EventsToMask(TMyCommEvents events);

// Buffer holds Size received bytes followed by one zero byte; it is valid during the call only.
using TRxNotifyEvent = std::function<void(TMyComm& sender, const char* buffer, std::uint32_t size)>;
using TTxNotifyEvent = std::function<void(TMyComm& sender)>;
using TMyCommNotifyEvent = std::function<void(TMyComm& sender, std::uint32_t eventMask)>;

// Every failure of the serial port component.
class EMyCommError : public std::runtime_error {
public:
    explicit EMyCommError(const std::string& message) : std::runtime_error(message) {}
};

struct TBaudTable {
    std::uint32_t Speed;
    const char* Label;
};

extern const std::array<TBaudTable, 15> BaudTable;
