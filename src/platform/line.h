// Serial lines inside the program, in place of the machine's devices: a line is a name the port opens
// and what its far end does with the bytes written to it. The far end hands received bytes in with
// LineReceived and says when the device went away with LineHungUp. A page has nothing else (its own
// virtual board, a serial port the browser granted); on the desktop a port whose name is an attached
// line opens the line instead of a device, which lets a board in the same process answer without a
// pseudo-terminal or a thread (the tests' clocked link).
//
// Threads: main thread only, with the exchange cycle that runs from its timer. One port has a line open
// at a time, so the open line's state lives here rather than in the port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace quorvel {

using LineWriter = std::function<void(std::span<const std::uint8_t> bytes)>;

// A line that the port may open from now on (another of the same name is replaced).
void AttachLine(const std::string& name, LineWriter write);
// The line is gone: an open port on it counts as lost, and opening it fails.
void LineHungUp(const std::string& name);
// The line's far end could not be opened (its device held elsewhere, access refused) or refused its line
// settings: the line is gone, and the next opening of it fails with that reason. reason is the browser's
// name for the failure ("NetworkError", "SecurityError"...).
void LineFailed(const std::string& name, const std::string& reason, bool configuring);
// Bytes from the line's far end; kept for the port while it has the line open, dropped otherwise.
void LineReceived(const std::string& name, std::span<const std::uint8_t> bytes);
// Runs after each LineReceived that reached the open port: the exchange cycle reads at once.
void OnLineInput(std::function<void()> arrived);

// The port's side (SerialPort on a line).
bool LineAttached(const std::string& name);
struct LineOpening {
    bool opened      = false;
    bool configuring = false; // not opened: it failed as a device that refuses its settings
    int error        = 0;     // not opened: the system error the port reports
};
LineOpening OpenLine(const std::string& name); // closes the line open before
void CloseLine();
bool LineLost(); // the open line hung up
std::size_t LineBytesWaiting();
std::size_t ReadLine(std::uint8_t* buffer, std::size_t n);
bool WriteLine(const std::uint8_t* data, std::size_t n); // false when no line is open or it is gone

} // namespace quorvel
