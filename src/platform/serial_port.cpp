/*
 * Resolves port names to device paths and carries bytes over either a terminal device or a line
 * inside the program. Open first closes what was held, so at most one of fd_ and onLine_ is in
 * use, and the other operations choose their branch by these two. The public operations hold lock_
 * throughout, while CloseLocked and Failed expect the caller to hold it already. Failures leave
 * their errno in lastError_; a hang-up or an error of a vanished device also sets lost_, which
 * stays set until the port is closed or opened again.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/line.h"

namespace quorvel {
namespace {

speed_t SpeedFor(int baud) {
    switch (baud) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 115200:
        return B115200;
    // Any rate not listed above, 57600 included, runs at 57600.
    default:
        return B57600;
    }
}

// A write that cannot make progress for this long is given up (a wedged device must not hang the link).
constexpr int kWriteStallMs = 1000;

} // namespace

std::string SerialDevicePath(const std::string& portName) {
    if (LineAttached(portName)) return portName;
    if (portName.find('/') != std::string::npos) return portName;
    if (portName.size() > 3 && portName.compare(0, 3, "COM") == 0) {
        bool digits = true;
        for (std::size_t i = 3; i < portName.size(); ++i)
            digits = digits && portName[i] >= '0' && portName[i] <= '9';
        // At most five digits pass, so stol cannot overflow. COM3 becomes /dev/ttyS2, while COM0
        // and COM123456 fall through to /dev/COM0 and /dev/COM123456.
        if (digits && portName.size() < 9) {
            const long n = std::stol(portName.substr(3));
            if (n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
        }
    }
    return "/dev/" + portName;
}

bool SerialDeviceOpens(const std::string& path) {
    if (LineAttached(path)) return true;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

SerialPort::~SerialPort() {
    Close();
}

SerialPort::OpenResult SerialPort::Open(const std::string& path, int baud) {
    std::lock_guard guard(lock_);
    // Close would take lock_ a second time, and the mutex is not recursive, so the variant without
    // locking is called.
    CloseLocked();
    if (LineAttached(path)) {
        onLine_ = OpenLine(path).opened;
        return OpenResult::Ok;
    }

    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the device
    // from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastError_ = errno;
        return OpenResult::OpenFailed;
    }
    // Exclusive use: TIOCEXCL refuses later opens of the terminal, flock tells programs that honour it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        lastError_ = errno;
        ::close(fd);
        return OpenResult::OpenFailed;
    }
    // From here on the descriptor belongs to the object, so the failure returns below leave it for
    // CloseLocked to close.
    fd_ = fd;
    if (!::isatty(fd)) {
        lastError_ = ENOTTY;
        return OpenResult::ConfigureFailed;
    }
    ::ioctl(fd, TIOCEXCL);
    ::tcflush(fd, TCIOFLUSH);

    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        lastError_ = errno;
        return OpenResult::ConfigureFailed;
    }
    saved_     = settings;
    // Set only after tcgetattr succeeded, so CloseLocked never writes back an empty termios.
    haveSaved_ = true;

    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, SpeedFor(baud));
    ::cfsetospeed(&settings, SpeedFor(baud));
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    // CLOCAL ignores the modem status lines, so a device that raises no carrier can still be used;
    // CREAD enables the receiver.
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    // With both at zero a read returns at once with what is queued, which ReadAvailable relies on.
    settings.c_cc[VMIN]  = 0;
    settings.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        lastError_ = errno;
        return OpenResult::ConfigureFailed;
    }
    // DTR and RTS held off; a device without modem lines (a pseudo-terminal) refuses with ENOTTY.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &lines);
    return OpenResult::Ok;
}

void SerialPort::Close() {
    std::lock_guard guard(lock_);
    CloseLocked();
}

void SerialPort::CloseLocked() {
    lost_ = false;
    // The flag is cleared as it is tested, so a second close does not call CloseLine again.
    if (std::exchange(onLine_, false)) CloseLine();
    if (fd_ < 0) return;
    // The settings must go back before close, while the descriptor is still valid.
    if (haveSaved_) ::tcsetattr(fd_, TCSANOW, &saved_);
    haveSaved_ = false;
    ::close(fd_);
    fd_ = -1;
}

bool SerialPort::IsHeld() const {
    std::lock_guard guard(lock_);
    return fd_ >= 0 || onLine_;
}

int SerialPort::LastError() const {
    std::lock_guard guard(lock_);
    return lastError_;
}

bool SerialPort::Lost() const {
    std::lock_guard guard(lock_);
    return onLine_ ? LineLost() : lost_;
}

void SerialPort::Failed(int error) {
    lastError_ = error;
    // Other errors are only recorded and leave the port usable.
    if (error == EIO || error == ENXIO || error == ENODEV) lost_ = true;
}

std::size_t SerialPort::BytesWaiting() {
    std::lock_guard guard(lock_);
    if (onLine_) return LineBytesWaiting();
    if (fd_ < 0) return 0;
    int n = 0;
    if (::ioctl(fd_, FIONREAD, &n) != 0) {
        lastError_ = errno;
        return 0;
    }
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t SerialPort::ReadAvailable(std::uint8_t* buffer, std::size_t n) {
    std::lock_guard guard(lock_);
    if (onLine_) return ReadLine(buffer, n);
    if (fd_ < 0 || n == 0) return 0;
    const ssize_t got = ::read(fd_, buffer, n);
    if (got < 0) {
        Failed(errno);
        return 0;
    }
    return static_cast<std::size_t>(got);
}

bool SerialPort::Write(const std::uint8_t* data, std::size_t n) {
    std::lock_guard guard(lock_);
    if (onLine_) return WriteLine(data, n);
    if (fd_ < 0) return false;
    std::size_t done = 0;
    // The driver may take part of the data: of 300 bytes it may accept 200, and the next round
    // offers the other 100. When it takes none, poll waits for room, so kWriteStallMs limits each
    // stall and not the whole write.
    while (done < n) {
        const ssize_t put = ::write(fd_, data + done, n - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR) {
            Failed(errno);
            return false;
        }
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, kWriteStallMs) <= 0) {
            lastError_ = put < 0 ? errno : EAGAIN;
            return false;
        }
    }
    ::tcdrain(fd_);
    return true;
}

SerialPort::WaitResult SerialPort::Wait(std::chrono::nanoseconds timeout, int wakeFd) {
    std::lock_guard guard(lock_);
    // A timespec needs its nanoseconds below one billion, so 1,500,000,000 ns is split into 1 s
    // and 500,000,000 ns.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    const timespec limit{static_cast<time_t>(seconds.count()),
                         static_cast<long>((timeout - seconds).count())};
    // wakeFd comes first so that a count of 1 leaves out the port when no device is open; its
    // zeroed revents then match none of the tests below.
    pollfd fds[2]     = {{wakeFd, POLLIN, 0}, {fd_, POLLIN, 0}};
    const int watched = fd_ >= 0 ? 2 : 1;
    int ready         = 0;
    do {
        ready = ::ppoll(fds, static_cast<nfds_t>(watched), &limit, nullptr);
    } while (ready < 0 && errno == EINTR); // a signal only shortens the wait a little
    if (ready <= 0) return WaitResult::TimedOut;
    // A wake-up wins over input that arrived at the same time; the bytes stay queued for the next
    // read.
    if (fds[0].revents & POLLIN) return WaitResult::Woken;
    if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        lost_ = true;
        return WaitResult::HungUp;
    }
    return WaitResult::Input;
}

} // namespace quorvel
