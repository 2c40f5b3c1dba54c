// One running copy of the program. There is no way to find another program's window by its title
// here (none at all under Wayland), so a lock file named after the title takes that search's place.
// A lock left by a copy that crashed does not block the next start: its process is gone.
#pragma once

#include <memory>
#include <string>

class QLockFile;

namespace quorvel {

class SingleInstance {
  public:
    // directory: where the lock lives; empty for the user's runtime directory (or the temporary one).
    explicit SingleInstance(const std::string& title, const std::string& directory = {});
    ~SingleInstance();
    // True when this is the only running copy; the lock is then held until destruction.
    bool IsFirst() const { return first_; }
    std::string LockPath() const { return path_; }

  private:
    std::string path_;
    std::unique_ptr<QLockFile> lock_;
    bool first_ = false;
};

} // namespace quorvel
