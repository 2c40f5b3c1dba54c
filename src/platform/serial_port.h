// A serial device over POSIX termios, in place of the Windows communications calls; or a line inside
// the program (line.h) when the name is one attached there.
//
// Thread use: every operation takes the port's own lock, and the descriptor never leaves this class.
// The owner (main thread) opens and closes; the I/O thread reads and writes. Once Close has run, a
// read or write finds no descriptor and does nothing, so the I/O thread can never reach a number
// that by then may belong to another file.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace quorvel {

// The port name of the built-in virtual board, as the settings and the tools write it.
inline constexpr const char* kVirtualPortName = "VIRTUAL";

// Device path for a port name: a name with '/' is a path, "COMn" (n >= 1) is /dev/ttyS(n-1), any other
// name is /dev/ + name; the name of an attached line (line.h) stays as it is. "VIRTUAL" is resolved by
// the owner of the virtual board, not here.
std::string SerialDevicePath(const std::string& portName);

// Whether the device can be opened at all just now: a plain open and close, without any setting.
bool SerialDeviceOpens(const std::string& path);

class SerialPort {
  public:
    enum class OpenResult { Ok, OpenFailed, ConfigureFailed };

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&)            = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Closes an open device first. Opens exclusively (a second open of the same device fails), keeps
    // the device's line settings for Close, and sets baud, 8N1, raw, no flow control, DTR and RTS off.
    // After ConfigureFailed the descriptor stays held (unconfigured) until the next Open or Close.
    OpenResult Open(const std::string& path, int baud);
    // Writes back the settings the device had when it was opened, then closes it.
    void Close();
    bool IsHeld() const;
    int LastError() const; // errno of the call that failed last
    // The device went away under the open port: it hung up, or a read or write failed as only a
    // vanished device fails (EIO, ENXIO, ENODEV). Cleared by Open and Close.
    bool Lost() const;

    // Bytes waiting in the input queue; 0 when none or not open.
    std::size_t BytesWaiting();
    // Reads up to n bytes without waiting; returns the count read (0 when none or not open).
    std::size_t ReadAvailable(std::uint8_t* buffer, std::size_t n);
    // Writes all n bytes and waits until they have left the driver. False when not open or on an error.
    bool Write(const std::uint8_t* data, std::size_t n);

    // What a wait on the port saw first.
    enum class WaitResult { TimedOut, Woken, Input, HungUp };
    // Waits until input arrives, the device hangs up or fails (it went away: Lost), wakeFd becomes
    // readable (it is not read), or the time is up. A port that is not open waits on wakeFd alone. The
    // port stays locked meanwhile, so a Close from another thread waits for the wait to end.
    WaitResult Wait(std::chrono::nanoseconds timeout, int wakeFd);

  private:
    void CloseLocked();
    void Failed(int error); // records a failed read or write

    mutable std::mutex lock_;
    int fd_         = -1;
    bool haveSaved_ = false;
    termios saved_{};
    int lastError_ = 0;
    bool lost_     = false;
    bool onLine_   = false; // a line of line.h is open instead of a device
};

} // namespace quorvel
