// The serial lines of a web page, in place of the machine's devices: a line is a name the port opens
// (the page's own virtual board, or a serial port the browser granted) and what its far end does with
// the bytes written to it. The far end hands received bytes in with LineReceived and says when the
// device went away with LineHungUp.
//
// Threads: the page has one; everything here runs on it.
#pragma once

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

} // namespace quorvel
