/*
 * Runs a serial port through the Win32 comm functions on an overlapped handle. Open stores the
 * handle and PrepareIo creates the events that WaitEvent and the transfers use, so both come
 * before any of those. Each of these calls starts a request with an OVERLAPPED on its own stack
 * and stays until the request has ended. Complete and Ended turn the outcome into 0, kAborted or a
 * Windows error code. ToDcb and FromDcb carry the line settings between CommState and the DCB.
 */
#include <windows.h>

#include "platform/serial/SerialDevice.h"
#include "platform/text/WinText.h"

namespace {
// The result of a read or write that has ended. Windows completes one whose time-out passed
// as a success with the bytes that went; Wine fails it with ERROR_TIMEOUT instead, with the
// same count, which is taken as the success it is.
int Ended(DWORD e) {
    if (e == ERROR_OPERATION_ABORTED) return SerialDevice::kAborted;
    if (e == ERROR_TIMEOUT) return 0;
    return static_cast<int>(e);
}

// Completes an overlapped call: waits when it is pending, maps an abort by a purge.
int Complete(HANDLE port, BOOL started, OVERLAPPED& ov, DWORD& transferred) {
    // ERROR_IO_PENDING is the normal answer of an overlapped call, not a failure. The last error
    // must be read before another call can replace it.
    if (!started) {
        DWORD e = ::GetLastError();
        if (e != ERROR_IO_PENDING) return Ended(e);
    }
    // The waiting form is needed because ov, and often the transfer buffer, belong to the caller
    // and must stay valid until the driver has finished with them.
    if (!::GetOverlappedResult(port, &ov, &transferred, TRUE)) return Ended(::GetLastError());
    return 0;
}

int LastError() { return static_cast<int>(::GetLastError()); }

// Flags packs the DCB bit fields from bit 0 to bit 14. DTR and RTS control take two bits each,
// hence the mask 3: Flags 0x1011 gives fBinary 1, fDtrControl 1 and fRtsControl 1. DCB fields not
// set here, such as ErrorChar and EvtChar, keep what the caller put there.
void ToDcb(const CommState& s, DCB& dcb) {
    dcb.BaudRate = s.BaudRate;
    dcb.ByteSize = s.ByteSize;
    dcb.Parity = s.Parity;
    dcb.StopBits = s.StopBits;
    dcb.XonLim = s.XonLim;
    dcb.XoffLim = s.XoffLim;
    dcb.XonChar = s.XonChar;
    dcb.XoffChar = s.XoffChar;
    const std::uint32_t f = s.Flags;
    dcb.fBinary = (f >> 0) & 1;
    dcb.fParity = (f >> 1) & 1;
    dcb.fOutxCtsFlow = (f >> 2) & 1;
    dcb.fOutxDsrFlow = (f >> 3) & 1;
    dcb.fDtrControl = (f >> 4) & 3;
    dcb.fDsrSensitivity = (f >> 6) & 1;
    dcb.fTXContinueOnXoff = (f >> 7) & 1;
    dcb.fOutX = (f >> 8) & 1;
    dcb.fInX = (f >> 9) & 1;
    dcb.fErrorChar = (f >> 10) & 1;
    dcb.fNull = (f >> 11) & 1;
    dcb.fRtsControl = (f >> 12) & 3;
    dcb.fAbortOnError = (f >> 14) & 1;
}

void FromDcb(const DCB& dcb, CommState& s) {
    s.BaudRate = dcb.BaudRate;
    s.ByteSize = dcb.ByteSize;
    s.Parity = dcb.Parity;
    s.StopBits = dcb.StopBits;
    s.XonLim = dcb.XonLim;
    s.XoffLim = dcb.XoffLim;
    s.XonChar = dcb.XonChar;
    s.XoffChar = dcb.XoffChar;
    // The shifts must mirror those in ToDcb, or a state that is read and written back would
    // change. Flags is built afresh, so bits 15 and up come out as zero.
    s.Flags = (std::uint32_t(dcb.fBinary) << 0) | (std::uint32_t(dcb.fParity) << 1) |
              (std::uint32_t(dcb.fOutxCtsFlow) << 2) | (std::uint32_t(dcb.fOutxDsrFlow) << 3) |
              (std::uint32_t(dcb.fDtrControl) << 4) | (std::uint32_t(dcb.fDsrSensitivity) << 6) |
              (std::uint32_t(dcb.fTXContinueOnXoff) << 7) | (std::uint32_t(dcb.fOutX) << 8) |
              (std::uint32_t(dcb.fInX) << 9) | (std::uint32_t(dcb.fErrorChar) << 10) |
              (std::uint32_t(dcb.fNull) << 11) | (std::uint32_t(dcb.fRtsControl) << 12) |
              (std::uint32_t(dcb.fAbortOnError) << 14);
}

// There is no lock: only Open, PrepareIo and Close write the handles, so those must not overlap
// with other calls on the device.
class Win32SerialDevice final : public SerialDevice {
public:
    ~Win32SerialDevice() override { Close(); }

    int Open(const std::string& name) override {
        const std::string path = SerialDevicePath(name);
        // Share mode 0 makes a second open of the port fail while this one lasts. Without
        // FILE_FLAG_OVERLAPPED a pending wait for events would hold up a write on the same handle.
        HANDLE h = ::CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr);
        if (h == INVALID_HANDLE_VALUE) return LastError();
        // CreateFileW opens ordinary files as well, so the type is checked before port_ takes the
        // handle.
        if (::GetFileType(h) != FILE_TYPE_CHAR) {
            ::CloseHandle(h);
            return kNotCharDevice;
        }
        port_ = h;
        return 0;
    }

    int SetCommMask(std::uint32_t events) override {
        // A change of the mask also ends a pending WaitCommEvent, which then reports an empty
        // mask.
        return ::SetCommMask(port_, events) ? 0 : LastError();
    }

    int SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) override {
        return ::SetupComm(port_, inQueue, outQueue) ? 0 : LastError();
    }

    int Purge() override {
        // The abort flags end pending reads and writes, which then return kAborted; the clear
        // flags drop what is queued.
        return ::PurgeComm(port_, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR) ? 0
                                                                                                : LastError();
    }

    int SetTimeouts(const CommTimeouts& t) override {
        COMMTIMEOUTS ct;
        ct.ReadIntervalTimeout = t.ReadIntervalTimeout;
        ct.ReadTotalTimeoutMultiplier = t.ReadTotalTimeoutMultiplier;
        ct.ReadTotalTimeoutConstant = t.ReadTotalTimeoutConstant;
        ct.WriteTotalTimeoutMultiplier = t.WriteTotalTimeoutMultiplier;
        ct.WriteTotalTimeoutConstant = t.WriteTotalTimeoutConstant;
        return ::SetCommTimeouts(port_, &ct) ? 0 : LastError();
    }

    int GetState(CommState& state) override {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!::GetCommState(port_, &dcb)) return LastError();
        FromDcb(dcb, state);
        return 0;
    }

    int SetState(const CommState& state) override {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        // The current state is read first so that the fields ToDcb leaves alone go back to the
        // driver unchanged.
        if (!::GetCommState(port_, &dcb)) return LastError();
        ToDcb(state, dcb);
        return ::SetCommState(port_, &dcb) ? 0 : LastError();
    }

    int PrepareIo() override {
        // The events are manual-reset, as GetOverlappedResult needs: a wait would use up an
        // auto-reset one.
        readEvent_ = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (!readEvent_) return LastError();
        writeEvent_ = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // If this fails, the read event stays in its field until Close releases it.
        if (!writeEvent_) return LastError();
        return 0;
    }

    // The receive side waits and reads one after the other, so both use the read event.
    int WaitEvent(std::uint32_t& events) override {
        DWORD mask = 0;
        OVERLAPPED ov{};
        ov.hEvent = readEvent_;
        ::ResetEvent(readEvent_);
        DWORD transferred = 0;
        int r = Complete(port_, ::WaitCommEvent(port_, &mask, &ov), ov, transferred);
        events = r == 0 ? mask : 0;
        // An abort counts as a wait that found nothing, so callers must accept 0 with no events
        // set.
        return r == kAborted ? 0 : r;
    }

    int ClearError(std::uint32_t* inQueue, std::uint32_t* outQueue) override {
        DWORD errors = 0;
        COMSTAT stat{};
        if (!::ClearCommError(port_, &errors, &stat)) {
            if (inQueue) *inQueue = 0;
            if (outQueue) *outQueue = 0;
            return LastError();
        }
        // Either pointer may be null when the caller wants only one count.
        if (inQueue) *inQueue = stat.cbInQue;
        if (outQueue) *outQueue = stat.cbOutQue;
        return 0;
    }

    int Read(void* buffer, std::uint32_t count, std::uint32_t& done) override {
        done = 0;
        OVERLAPPED ov{};
        ov.hEvent = readEvent_;
        ::ResetEvent(readEvent_);
        DWORD n = 0;
        BOOL started = ::ReadFile(port_, buffer, count, &n, &ov);
        int r = Complete(port_, started, ov, n);
        // The count is handed on even when r is an error, so bytes moved before an abort are not
        // hidden. A time-out gives 0 with done below count.
        done = n;
        return r;
    }

    // A read with the port's time-outs that is called off unless it has completed at once:
    // bytes that wait complete it at once (the component's time-outs make reads return as soon
    // as there are any), and one that is still pending has found none. The time-outs are not
    // changed for it: under Wine a read without total time-outs on a port opened for
    // overlapped use waits for ever.
    int ReadWaiting(void* buffer, std::uint32_t count, std::uint32_t& done) override {
        done = 0;
        if (count == 0) return 0;
        OVERLAPPED ov{};
        ov.hEvent = readEvent_;
        ::ResetEvent(readEvent_);
        DWORD n = 0;
        if (!::ReadFile(port_, buffer, count, &n, &ov)) {
            DWORD e = ::GetLastError();
            if (e != ERROR_IO_PENDING) {
                int r = Ended(e);
                return r == kAborted ? 0 : r;
            }
            if (!::GetOverlappedResult(port_, &ov, &n, FALSE)) {
                e = ::GetLastError();
                // CancelIoEx only asks for the cancel, so the second query waits until the request
                // has let go of ov and buffer. It leaves e at 0 if the read completed first.
                if (e == ERROR_IO_INCOMPLETE) {
                    ::CancelIoEx(port_, &ov);
                    // Bytes that came meanwhile still count, cancelled or not.
                    if (!::GetOverlappedResult(port_, &ov, &n, TRUE)) e = ::GetLastError();
                    else e = 0;
                }
                int r = Ended(e);
                // An abort is the expected end of a read that was called off, so it falls through
                // and returns 0 with whatever n holds.
                if (r != 0 && r != kAborted) return r;
            }
        }
        done = n;
        return 0;
    }

    int Write(const void* buffer, std::uint32_t count, std::uint32_t& done) override {
        done = 0;
        OVERLAPPED ov{};
        // Writes have their own event, so one can run while the receive side is waiting on the
        // other.
        ov.hEvent = writeEvent_;
        ::ResetEvent(writeEvent_);
        DWORD n = 0;
        BOOL started = ::WriteFile(port_, buffer, count, &n, &ov);
        int r = Complete(port_, started, ov, n);
        done = n;
        return r;
    }

    int ModemStatus(std::uint32_t& lines) override {
        DWORD status = 0;
        if (!::GetCommModemStatus(port_, &status)) {
            lines = 0;
            return LastError();
        }
        // The Windows status bits go out untranslated, so the modemline flags must have the same
        // values.
        lines = status;
        return 0;
    }

    // Requests must have ended before this, since the events they wait on are closed first.
    // Resetting the fields lets the destructor call it again after an explicit close.
    void Close() override {
        if (readEvent_) ::CloseHandle(readEvent_);
        if (writeEvent_) ::CloseHandle(writeEvent_);
        if (port_ != INVALID_HANDLE_VALUE) ::CloseHandle(port_);
        readEvent_ = writeEvent_ = nullptr;
        port_ = INVALID_HANDLE_VALUE;
    }

private:
    // The empty values differ because CreateFileW fails with INVALID_HANDLE_VALUE and CreateEventA
    // with null.
    HANDLE port_ = INVALID_HANDLE_VALUE;
    HANDLE readEvent_ = nullptr;
    HANDLE writeEvent_ = nullptr;
};
}  // namespace

std::unique_ptr<SerialDevice> CreateSerialDevice() { return std::make_unique<Win32SerialDevice>(); }

std::string SerialErrorText(int code) {
    // kAborted is no Windows code, so it is turned back into the one Ended made it from.
    if (code == SerialDevice::kAborted) code = ERROR_OPERATION_ABORTED;
    return SystemErrorText(static_cast<unsigned long>(code));
}

std::string SerialDevicePath(const std::string& name) {
    if (name.size() > 3 && (name[0] == 'C' || name[0] == 'c') && (name[1] == 'O' || name[1] == 'o') &&
        (name[2] == 'M' || name[2] == 'm')) {
        for (std::size_t i = 3; i < name.size(); ++i)
            if (name[i] < '0' || name[i] > '9') return name;
        // Without this prefix, ports from COM10 up cannot be opened by name: COM12 becomes
        // \\.\COM12. COM alone, COM1x or a name that already has the prefix is returned as it is.
        return "\\\\.\\" + name;
    }
    return name;
}
