// The serial port of a web page: a line of web_line.h in place of a device. One port is open at a
// time in a page, so the line's state lives here rather than in the port's members.
// The class's fields are the desktop's; this build uses only some of them.
#pragma clang diagnostic ignored "-Wunused-private-field"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>

#include "platform/port_advice.h"
#include "platform/serial_port.h"
#include "platform/web_line.h"

namespace quorvel {
namespace {

struct Lines {
    std::map<std::string, LineWriter> attached;
    std::string open; // the line the port has open; empty when none
    std::deque<std::uint8_t> input;
    bool lost = false;
    std::function<void()> arrived;
};

Lines& State() {
    static Lines lines;
    return lines;
}

} // namespace

void AttachLine(const std::string& name, LineWriter write) {
    State().attached[name] = std::move(write);
}

void LineHungUp(const std::string& name) {
    Lines& lines = State();
    lines.attached.erase(name);
    if (lines.open == name) lines.lost = true;
}

void LineReceived(const std::string& name, std::span<const std::uint8_t> bytes) {
    Lines& lines = State();
    if (lines.open != name || lines.lost) return;
    lines.input.insert(lines.input.end(), bytes.begin(), bytes.end());
    if (lines.arrived) lines.arrived();
}

void OnLineInput(std::function<void()> arrived) {
    State().arrived = std::move(arrived);
}

std::string SerialDevicePath(const std::string& portName) {
    return portName;
}

bool SerialDeviceOpens(const std::string& path) {
    return State().attached.count(path) != 0;
}

std::string PortOpenAdvice(int /*osError*/, const std::string& /*devicePath*/) {
    return "Подключите плату и выберите её порт.";
}

SerialPort::~SerialPort() {
    Close();
}

SerialPort::OpenResult SerialPort::Open(const std::string& path, int /*baud*/) {
    Close();
    Lines& lines = State();
    if (!lines.attached.count(path)) {
        lastError_ = ENODEV;
        return OpenResult::OpenFailed;
    }
    lines.open = path;
    lines.input.clear();
    lines.lost = false;
    fd_        = 0;
    return OpenResult::Ok;
}

void SerialPort::Close() {
    Lines& lines = State();
    if (fd_ < 0) return;
    lines.open.clear();
    lines.input.clear();
    lines.lost = false;
    fd_        = -1;
}

bool SerialPort::IsHeld() const {
    return fd_ >= 0;
}

int SerialPort::LastError() const {
    return lastError_;
}

bool SerialPort::Lost() const {
    return fd_ >= 0 && State().lost;
}

std::size_t SerialPort::BytesWaiting() {
    return fd_ >= 0 ? State().input.size() : 0;
}

std::size_t SerialPort::ReadAvailable(std::uint8_t* buffer, std::size_t n) {
    if (fd_ < 0) return 0;
    std::deque<std::uint8_t>& input = State().input;
    const std::size_t count         = std::min(n, input.size());
    std::copy_n(input.begin(), count, buffer);
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

bool SerialPort::Write(const std::uint8_t* data, std::size_t n) {
    Lines& lines = State();
    if (fd_ < 0 || lines.lost) return false;
    const auto line = lines.attached.find(lines.open);
    if (line == lines.attached.end()) return false;
    const LineWriter write = line->second; // the far end may answer (and attach) from inside
    write(std::span(data, n));
    return true;
}

SerialPort::WaitResult SerialPort::Wait(std::chrono::nanoseconds /*timeout*/, int /*wakeFd*/) {
    // The page's cycle never waits on the port: it reads what arrived when its timer fires.
    return BytesWaiting() ? WaitResult::Input : WaitResult::TimedOut;
}

} // namespace quorvel
