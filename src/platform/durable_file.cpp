#include "platform/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace quorvel {
namespace {

std::atomic<SyncCall> syncCall{nullptr};

int Sync(int fd) {
    const SyncCall call = syncCall.load();
    return call ? call(fd) : ::fsync(fd);
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool Fail(std::string* error, const std::string& what, int code) {
    if (error) *error = what + ": " + std::strerror(code);
    return false;
}

} // namespace

void SetSyncCallForTesting(SyncCall call) {
    syncCall.store(call);
}

std::string LinkTarget(const std::string& path) {
    std::string current = path;
    // As many hops as the system itself follows; a loop ends here and fails at the open.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
        if (n <= 0) return current;
        const std::string next(target, static_cast<std::size_t>(n));
        current = next.front() == '/' ? next : DirectoryOf(current) + "/" + next;
    }
    return current;
}

bool WriteFileDurably(const std::string& path, std::string_view bytes, const std::string& temporarySuffix,
                      std::string* error) {
    const std::string target    = LinkTarget(path);
    const std::string temporary = target + temporarySuffix;
    mode_t mode                 = 0666; // a new file: what the umask allows
    bool keepMode               = false;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return Fail(error, target, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        mode     = st.st_mode & 07777;
        keepMode = true;
    }
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode | S_IWUSR);
    if (fd < 0 && errno == EEXIST) {
        // Left over from a crash: a plain file there is ours to replace; anything else is refused.
        struct stat old {};
        if (::lstat(temporary.c_str(), &old) != 0 || !S_ISREG(old.st_mode) ||
            ::unlink(temporary.c_str()) != 0)
            return Fail(error, temporary, EEXIST);
        return WriteFileDurably(path, bytes, temporarySuffix, error);
    }
    if (fd < 0) return Fail(error, temporary, errno);
    const auto abandon = [&](const std::string& what, int code) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return Fail(error, what, code);
    };
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return abandon(temporary, n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    // A file system may report a full disk only when the data is written back: the sync is where the
    // old file can still be kept.
    if (keepMode && ::fchmod(fd, mode) != 0) return abandon(temporary, errno);
    if (Sync(fd) != 0) return abandon(temporary, errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return Fail(error, temporary, code);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return Fail(error, target, code);
    }
    // The rename lasts only once the directory is on the disk too. Some file systems cannot sync a
    // directory (EINVAL); their renames need nothing more.
    const std::string directory = DirectoryOf(target);
    const int dir               = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return Fail(error, directory, errno);
    const int synced = Sync(dir);
    const int code   = errno;
    ::close(dir);
    if (synced != 0 && code != EINVAL) return Fail(error, directory, code);
    return true;
}

} // namespace quorvel
