/*
 * Turns the system error from opening a port into advice for the user, in Russian. PortOpenAdvice
 * picks the text by error code; for a refused or busy port it also looks at the device itself, to
 * name the group that owns it or the program that locks it. Each lookup can come up empty, and the
 * message then falls back to a more general wording.
 */
#include "platform/port_advice.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quorvel {
namespace {

// A group without a name in the database is given by number; an empty result means the device
// could not be examined.
std::string GroupOf(const std::string& devicePath) {
    struct stat st {};
    if (::stat(devicePath.c_str(), &st) != 0) return {};
    const group* g = ::getgrgid(st.st_gid);
    return g ? g->gr_name : std::to_string(st.st_gid);
}

std::string UserName() {
    const passwd* p = ::getpwuid(::geteuid());
    // Without an account entry the text carries a literal $USER, which the shell expands when the
    // command is run.
    return p ? p->pw_name : "$USER";
}

std::string NoPermission(const std::string& devicePath) {
    const std::string group = GroupOf(devicePath);
    if (group.empty())
        return "Нет прав на этот порт: попросите администратора открыть к нему доступ, затем войдите в "
               "систему заново.";
    return "Нет прав на этот порт: устройство принадлежит группе " + group +
           ". Добавьте пользователя в группу командой «sudo usermod -aG " + group + " " + UserName() +
           "», затем войдите в систему заново.";
}

std::string Busy(const std::string& devicePath) {
    // The holder is known only if it took a file lock on the device; otherwise the advice names no
    // program.
    if (const auto holder = DeviceLockHolder(devicePath))
        return "Порт занят другой программой: " + holder->name + " (PID " + std::to_string(holder->pid) +
               "). Закройте её и откройте порт снова.";
    return "Порт занят другой программой. Закройте её и откройте порт снова.";
}

} // namespace

std::optional<LockHolder> DeviceLockHolder(const std::string& devicePath) {
    struct stat st {};
    if (devicePath.empty() || ::stat(devicePath.c_str(), &st) != 0) return std::nullopt;
    // A line: "1: FLOCK  ADVISORY  WRITE 1234 00:05:3 0 EOF"; the file is MAJOR:MINOR:INODE, the
    // numbers of the file system in hexadecimal.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream in(line);
        std::string index, kind, mode, access, file;
        long pid = 0;
        if (!(in >> index >> kind)) continue;
        // A waiter's line has "->" before the kind, which would shift every later field by one;
        // reading again puts them back in step.
        if (kind == "->") in >> kind; // a waiter on a lock
        if (!(in >> mode >> access >> pid >> file)) continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        // "00:05:3" gives major 0, minor 5 and inode 3; the inode is decimal, unlike the other
        // two.
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
        // Compared with st_dev, the file system that holds the device node, not the device's own
        // number. A lock with no usable process id is passed over.
        if (inode != st.st_ino || major != ::major(st.st_dev) || minor != ::minor(st.st_dev) || pid <= 0)
            continue;
        LockHolder holder{static_cast<pid_t>(pid), {}};
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::getline(comm, holder.name);
        // The process may have ended since the lock was listed, or its name may be unreadable; the
        // PID is still worth reporting.
        if (holder.name.empty()) holder.name = "?";
        return holder;
    }
    return std::nullopt;
}

std::string PortOpenAdvice(int osError, const std::string& devicePath) {
    switch (osError) {
    case EACCES:
    case EPERM:
        return NoPermission(devicePath);
    case EBUSY:
    // The error a non-blocking flock gives when another process has the lock.
    case EWOULDBLOCK:
        return Busy(devicePath);
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO: // a built-in port without its hardware
        return "Такого устройства нет: проверьте, подключена ли плата, и выберите порт из списка в "
               "настройках.";
    case ENOTTY:
        return "Это не последовательный порт (устройство не терминал): выберите порт из списка в "
               "настройках.";
    default:
        break;
    }
    // Any other error is shown with its number and the system's own description.
    return "Порт не открывается: системная ошибка " + std::to_string(osError) + " (" +
           std::strerror(osError) + ").";
}

} // namespace quorvel
