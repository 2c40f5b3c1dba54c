// Where the program and the tools find their files: a portable copy keeps everything beside the
// executable, an installed one reads its images from share/ and keeps settings in the config folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/program_directory.h"
#include "platform/version.h"
#include "shell_run.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Sets or removes an environment variable for one test, and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_.empty() ? ::unsetenv(name_) : ::setenv(name_, old_.c_str(), 1); }

private:
    const char* name_;
    std::string old_;
};

// What fn answers when an unprivileged user runs it: nobody, in a child, when the tests run as root
// (for whom every folder is writable).
std::string AsUnprivileged(const std::function<std::string()>& fn) {
    if (::geteuid() != 0) return fn();
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
        const std::string answer = fn();
        const bool written = ::write(fds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    std::string answer;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "child failed";
}

constexpr fs::perms kOpen = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms kReadOnly = kOpen & ~fs::perms::owner_write;

class Paths : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("quorvel-paths-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "usr/bin");
        fs::create_directories(root_ / "home");
        // Open to the unprivileged user whatever the umask.
        for (const fs::path& p : {root_, root_ / "usr", root_ / "usr/bin", root_ / "home"}) fs::permissions(p, kOpen);
    }
    void TearDown() override {
        fs::permissions(root_ / "usr/bin", kOpen);
        fs::remove_all(root_);
    }
    std::string Path(const std::string& relative) const { return (root_ / relative).string() + "/"; }
    std::string Exe() const { return Path("usr/bin"); }

    fs::path root_;
};

TEST_F(Paths, TheSettingsFolder) {
    const std::string home = Path("home"), config = Path("config"), noSlash = (root_ / "cfg").string();
    const ScopedEnv homeEnv("HOME", home.c_str());
    const struct {
        const char* what;
        const char* besideExe;  // a file made beside the executable; nothing: none
        bool dangling;          // ... as a link to a file not there yet
        const char* configHome; // XDG_CONFIG_HOME; nothing: unset
        bool unwritable;        // the executable's folder read-only, for an unprivileged user
        std::string expected;
    } rows[] = {
        {"Quorvel.ini beside",            "Quorvel.ini", false, config.c_str(), false, Exe()},
        {"the portable marker",           "portable",    false, config.c_str(), false, Exe()},
        {"a link to a settings file yet to be saved", "Quorvel.ini", true, config.c_str(), false, Exe()},
        {"nothing beside",                nullptr,       false, config.c_str(), false, config + "quorvel/"},
        {"XDG_CONFIG_HOME unset",         nullptr,       false, nullptr,        false, home + ".config/quorvel/"},
        {"XDG_CONFIG_HOME relative",      nullptr,       false, "relative/cfg", false, home + ".config/quorvel/"},
        {"XDG_CONFIG_HOME without slash", nullptr,       false, noSlash.c_str(), false, noSlash + "/quorvel/"},
        {"Quorvel.ini in a read-only folder", "Quorvel.ini", false, config.c_str(), true, config + "quorvel/"},
        {"the marker in a read-only folder",  "portable",    false, config.c_str(), true, config + "quorvel/"},
    };
    for (const auto& row : rows) {
        fs::permissions(Exe(), kOpen);
        for (const char* name : {"Quorvel.ini", "portable"}) fs::remove(Exe() + name);
        if (row.besideExe && row.dangling)
            fs::create_symlink(Path("elsewhere") + "quorvel.ini", Exe() + row.besideExe);
        else if (row.besideExe)
            std::ofstream(Exe() + row.besideExe) << "";
        if (row.unwritable) fs::permissions(Exe(), kReadOnly);
        const ScopedEnv configEnv("XDG_CONFIG_HOME", row.configHome);
        const auto choose = [&] { return ChooseSettingsDirectory(Exe()); };
        EXPECT_EQ(row.unwritable ? AsUnprivileged(choose) : choose(), row.expected) << row.what;
    }
    EXPECT_FALSE(fs::exists(config)) << "the choice alone made a folder";
}

// The school's preset is searched along XDG_CONFIG_DIRS, the first one found counts, and a portable
// copy, which carries its own settings, never reads one.
TEST_F(Paths, TheClassroomPreset) {
    const std::string first = Path("xdg1"), second = Path("xdg2");
    for (const std::string& dir : {first, second}) fs::create_directories(dir + "quorvel");
    std::ofstream(second + "quorvel/Quorvel.ini") << "[LOCK]\nPORT_NAME=1\n";
    const std::string both = first + ":" + second, none = Path("nothing");
    const std::string relative = "relative:" + second;
    const struct {
        const char* what;
        const char* dirs;     // XDG_CONFIG_DIRS; nothing: unset
        const char* besideExe; // makes the copy portable
        std::string expected;
    } rows[] = {
        {"found in the second folder", both.c_str(), nullptr, second + "quorvel/Quorvel.ini"},
        {"a relative entry is skipped", relative.c_str(), nullptr, second + "quorvel/Quorvel.ini"},
        {"none in the folders", none.c_str(), nullptr, ""},
        {"a portable copy (marker)", both.c_str(), "portable", ""},
        {"a portable copy (its own Quorvel.ini)", both.c_str(), "Quorvel.ini", ""},
    };
    for (const auto& row : rows) {
        for (const char* name : {"Quorvel.ini", "portable"}) fs::remove(Exe() + name);
        if (row.besideExe) std::ofstream(Exe() + row.besideExe) << "";
        const ScopedEnv dirsEnv("XDG_CONFIG_DIRS", row.dirs);
        EXPECT_EQ(SystemPresetFile(Exe()), row.expected) << row.what;
    }
    // First found wins: a preset in the first folder too.
    for (const char* name : {"Quorvel.ini", "portable"}) fs::remove(Exe() + name);
    std::ofstream(first + "quorvel/Quorvel.ini") << "";
    const ScopedEnv dirsEnv("XDG_CONFIG_DIRS", both.c_str());
    EXPECT_EQ(SystemPresetFile(Exe()), first + "quorvel/Quorvel.ini");
}

TEST_F(Paths, TheConfigFolderIsMadeOnFirstUseForTheUserAlone) {
    // This test's executable has no settings beside it, so the config folder is chosen.
    const std::string config = Path("new/config");
    const ScopedEnv configEnv("XDG_CONFIG_HOME", config.c_str());
    for (const char* name : {kIniFileName, kPortableMarker}) ASSERT_FALSE(fs::exists(ExecutableDirectory() + name)) << name;
    EXPECT_EQ(SettingsDirectory(), config + "quorvel/");
    struct stat st {};
    ASSERT_EQ(::stat((config + "quorvel").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(SettingsDirectory(), config + "quorvel/"); // a second time finds it there
}

TEST_F(Paths, TheImagesAndTheProgramFiles) {
    const ScopedEnv homeEnv("HOME", Path("home").c_str());
    EXPECT_EQ(ResourceDirectory(Exe()), Path("usr/share/quorvel"));
    fs::create_directory(Exe() + "Res");
    EXPECT_EQ(ResourceDirectory(Exe()), Exe());

    // The portable copy's folder, never an installed one's, even where it may be written.
    EXPECT_EQ(ProgramFilesDirectory(Exe()), Path("home"));
    std::ofstream(Exe() + kPortableMarker) << "";
    EXPECT_EQ(ProgramFilesDirectory(Exe()), Exe());
    fs::permissions(Exe(), kReadOnly);
    EXPECT_EQ(AsUnprivileged([&] { return ProgramFilesDirectory(Exe()); }), Path("home"));
}

#ifdef QUORVEL_PROGRAM_PATH
using ProgramRun = test::ShellRun;

// The program as a user starts it from a shell, with no display at all.
ProgramRun RunProgram(const std::string& program, const std::string& arguments, const std::string& home, const std::string& configHome) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME=" + home + " XDG_CONFIG_HOME=" + configHome +
                                " " + program + " " + arguments + " 2>&1";
    return test::RunShell(command);
}

TEST_F(Paths, TheProgramAnswersWithoutADisplay) {
    const std::string program = Exe() + "quorvel", config = Path("config"), home = Path("home");
    fs::copy_file(QUORVEL_PROGRAM_PATH, program);
    const struct {
        const char* what;
        const char* arguments;
        const char* besideExe;
        std::string out;
    } rows[] = {
        {"--version",          "--version", nullptr,    std::string("quorvel ") + kVersion + "\n"},
        {"--paths, installed", "--paths",   nullptr,    "settings: " + config + "quorvel/\nresources: " + Path("usr/share/quorvel") + "\nexamples: " + Path("usr/share/quorvel/examples") + "\nprograms: " + home + "\n"},
        {"--paths, portable",  "--paths",   "portable", "settings: " + Exe() + "\nresources: " + Path("usr/share/quorvel") + "\nexamples: " + Path("usr/share/quorvel/examples") + "\nprograms: " + Exe() + "\n"},
    };
    for (const auto& row : rows) {
        if (row.besideExe) std::ofstream(Exe() + row.besideExe) << "";
        const ProgramRun run = RunProgram(program, row.arguments, home, config);
        EXPECT_EQ(run.exitCode, 0) << row.what;
        EXPECT_EQ(run.out, row.out) << row.what;
    }
    EXPECT_FALSE(fs::exists(config)) << "--paths made the config folder";

    // An installed copy names the school's preset it reads; a portable one (as the last row left it)
    // reads none.
    const std::string xdg = Path("xdg");
    fs::create_directories(xdg + "quorvel");
    std::ofstream(xdg + "quorvel/Quorvel.ini") << "[LOCK]\nPORT_NAME=1\n";
    const ScopedEnv dirsEnv("XDG_CONFIG_DIRS", xdg.c_str());
    EXPECT_EQ(RunProgram(program, "--paths", home, config).out.find("preset: "), std::string::npos);
    fs::remove(Exe() + "portable");
    EXPECT_NE(RunProgram(program, "--paths", home, config).out.find("\npreset: " + xdg + "quorvel/Quorvel.ini\n"),
              std::string::npos);
}
#endif

} // namespace
} // namespace quorvel
