#include "platform/program_directory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace quorvel {

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    // A dangling link is there too: the settings file may be a link to a file the first save makes.
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Writable(const std::string& directory) {
    return ::access(directory.c_str(), W_OK | X_OK) == 0;
}

std::string WithSeparator(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return WithSeparator(home);
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir == '/')
        return WithSeparator(user->pw_dir);
    return "/tmp/";
}

// Each missing level is made private to the user, as the config folder's parents should be.
void MakeDirectories(const std::string& directory) {
    for (std::size_t slash = directory.find('/', 1); slash != std::string::npos;
         slash             = directory.find('/', slash + 1)) {
        const std::string path = directory.substr(0, slash);
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

} // namespace

std::string ExecutableDirectory() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    const std::string exe(path, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1);
}

std::string ChooseSettingsDirectory(const std::string& executableDirectory) {
    if (Writable(executableDirectory) &&
        (Exists(executableDirectory + kIniFileName) || Exists(executableDirectory + kPortableMarker)))
        return executableDirectory;
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    const char* config     = std::getenv("XDG_CONFIG_HOME");
    const std::string base = config && *config == '/' ? WithSeparator(config) : HomeDirectory() + ".config/";
    return base + "quorvel/";
}

std::string SettingsDirectory() {
    const std::string directory = ChooseSettingsDirectory(ExecutableDirectory());
    // A folder that cannot be made shows later: the settings take their defaults, the save reports it.
    MakeDirectories(directory);
    return directory;
}

std::string SystemPresetFile(const std::string& executableDirectory) {
    if (ChooseSettingsDirectory(executableDirectory) == executableDirectory) return {};
    const char* dirs      = std::getenv("XDG_CONFIG_DIRS");
    const std::string all = dirs && *dirs ? dirs : "/etc/xdg";
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t colon = std::min(all.find(':', start), all.size());
        const std::string dir   = all.substr(start, colon - start);
        start                   = colon + 1;
        // Relative entries are invalid and ignored, as for XDG_CONFIG_HOME.
        if (dir.empty() || dir.front() != '/') continue;
        const std::string file = WithSeparator(dir) + "quorvel/" + kIniFileName;
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return file;
    }
    return {};
}

std::string ResourceDirectory(const std::string& executableDirectory) {
    if (IsDirectory(executableDirectory + "Res")) return executableDirectory;
    // The executable's path has its links resolved, so the ".." can be taken away by the letter.
    const std::filesystem::path shared =
        std::filesystem::path(executableDirectory + "../share/quorvel/").lexically_normal();
    return WithSeparator(shared.string());
}

std::string ProgramFilesDirectory(const std::string& executableDirectory) {
    // Only a portable copy's own folder: an installed one's is the system's, even for root.
    const bool portable = ChooseSettingsDirectory(executableDirectory) == executableDirectory;
    return portable ? executableDirectory : HomeDirectory();
}

} // namespace quorvel
