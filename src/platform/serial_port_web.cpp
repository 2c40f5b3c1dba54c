// The serial port of a web page: a line of line.h in place of a device.
// The class's fields are the desktop's; this build uses only some of them.
#pragma clang diagnostic ignored "-Wunused-private-field"

#include <cerrno>

#include "platform/line.h"
#include "platform/port_advice.h"
#include "platform/serial_port.h"

namespace quorvel {

std::string SerialDevicePath(const std::string& portName) {
    return portName;
}

bool SerialDeviceOpens(const std::string& path) {
    return LineAttached(path);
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
    const LineOpening opening = OpenLine(path);
    if (!opening.opened) {
        lastError_ = opening.error;
        return opening.configuring ? OpenResult::ConfigureFailed : OpenResult::OpenFailed;
    }
    fd_ = 0;
    return OpenResult::Ok;
}

void SerialPort::Close() {
    if (fd_ < 0) return;
    CloseLine();
    fd_ = -1;
}

bool SerialPort::IsHeld() const {
    return fd_ >= 0;
}

int SerialPort::LastError() const {
    return lastError_;
}

bool SerialPort::Lost() const {
    return fd_ >= 0 && LineLost();
}

std::size_t SerialPort::BytesWaiting() {
    return fd_ >= 0 ? LineBytesWaiting() : 0;
}

std::size_t SerialPort::ReadAvailable(std::uint8_t* buffer, std::size_t n) {
    return fd_ >= 0 ? ReadLine(buffer, n) : 0;
}

bool SerialPort::Write(const std::uint8_t* data, std::size_t n) {
    return fd_ >= 0 && WriteLine(data, n);
}

SerialPort::WaitResult SerialPort::Wait(std::chrono::nanoseconds /*timeout*/, int /*wakeFd*/) {
    // The page's cycle never waits on the port: it reads what arrived when its timer fires.
    return BytesWaiting() ? WaitResult::Input : WaitResult::TimedOut;
}

} // namespace quorvel
