// The serial port of a web page: a line of web_line.h in place of a device. One port is open at a
// time in a page, so the line's state lives here rather than in the port's members.
// The class's fields are the desktop's; this build uses only some of them.
#pragma clang diagnostic ignored "-Wunused-private-field"

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <map>
#include <string_view>

#include "platform/port_advice.h"
#include "platform/serial_port.h"
#include "platform/web_line.h"

namespace quorvel {
namespace {

// Why a line failed, as the browser names it, and the system error the port owner reports for it.
struct FailureName {
    std::string_view name;
    int error;
};
constexpr std::array kFailureNames{
    FailureName{"NetworkError", EBUSY},      // held by another program or tab
    FailureName{"InvalidStateError", EBUSY}, // already open
    FailureName{"SecurityError", EACCES},    // refused by the browser's policy
    FailureName{"NotAllowedError", EACCES},  FailureName{"NotFoundError", ENODEV},
};
constexpr bool NamesDistinct() {
    for (std::size_t i = 0; i < kFailureNames.size(); ++i)
        for (std::size_t j = i + 1; j < kFailureNames.size(); ++j)
            if (kFailureNames[i].name == kFailureNames[j].name) return false;
    return true;
}
static_assert(NamesDistinct(), "one failure, one error");

int ErrorOf(std::string_view reason) {
    for (const FailureName& f : kFailureNames)
        if (f.name == reason) return f.error;
    return EIO;
}

struct LineFailure {
    int error        = ENODEV;
    bool configuring = false;
};

struct Lines {
    std::map<std::string, LineWriter> attached;
    std::map<std::string, LineFailure> failed; // the reason the next opening of a line fails
    std::string open;                          // the line the port has open; empty when none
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
    State().failed.erase(name);
    State().attached[name] = std::move(write);
}

void LineFailed(const std::string& name, const std::string& reason, bool configuring) {
    LineHungUp(name);
    State().failed[name] = {ErrorOf(reason), configuring};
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

std::string PortOpenAdvice(int osError, const std::string& /*devicePath*/) {
    switch (osError) {
    case EBUSY:
        return "Порт занят другой программой или другой вкладкой браузера. Закройте её и подключите плату "
               "снова.";
    case EACCES:
        return "Браузер не дал доступа к порту. Подключите плату снова и разрешите доступ к ней.";
    case EIO:
        return "Порт не открылся как следует. Отключите плату, подключите её снова и выберите её порт.";
    default:
        return "Подключите плату и выберите её порт.";
    }
}

SerialPort::~SerialPort() {
    Close();
}

SerialPort::OpenResult SerialPort::Open(const std::string& path, int /*baud*/) {
    Close();
    Lines& lines = State();
    if (!lines.attached.count(path)) {
        const auto failed         = lines.failed.find(path);
        const LineFailure failure = failed == lines.failed.end() ? LineFailure{} : failed->second;
        lastError_                = failure.error;
        return failure.configuring ? OpenResult::ConfigureFailed : OpenResult::OpenFailed;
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
