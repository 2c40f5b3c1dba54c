// A small tmpfs of its own for a test, to be filled up: a full disk without touching a real one.
// Needs root (mount); a test skips itself when the mount is refused.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::test {

class SmallDisk {
public:
    explicit SmallDisk(const std::string& name) {
        path_ = std::filesystem::temp_directory_path() / ("quorvel-disk-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    bool Mounted() const { return mounted_; }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

    // Writes a filler file until the disk says it is full; true when it did.
    bool Fill() const {
        const int fd = ::open(Path("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        const std::vector<char> block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }
    // The names of every file in the disk.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
};

} // namespace quorvel::test
