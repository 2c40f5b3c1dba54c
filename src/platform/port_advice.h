// Why a serial port will not open, and what the user can do about it: one Russian line from the errno
// of the failed open, for every program that reports an open failure (the window's message box, the
// command line).
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace quorvel {

// The cause and the remedy. devicePath names the device the open was tried on (it may be missing).
std::string PortOpenAdvice(int osError, const std::string& devicePath);

// The process that holds a lock on the device (as /proc/locks lists it by the device's inode), when the
// system can tell.
struct LockHolder {
    pid_t pid = 0;
    std::string name; // from /proc/PID/comm
};
std::optional<LockHolder> DeviceLockHolder(const std::string& devicePath);

} // namespace quorvel
