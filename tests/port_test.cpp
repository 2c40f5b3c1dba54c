// Real ports over pseudo-terminals: why a port will not open, as the message box says it, and a board
// that is unplugged and plugged in again.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "link_harness.h"
#include "platform/port_advice.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Owns a directory named after the process id, so that test processes running at once don't share
// it. The destructor removes it with its contents, also when a failed ASSERT leaves the test
// early.
struct TempDir {
    TempDir() : path(fs::temp_directory_path() / ("quorvel-port-" + std::to_string(::getpid()))) {
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// Reads the name the kernel holds for this process, which Linux cuts to 15 characters, so it can
// be shorter than the program's file name. getline drops the newline at the end.
std::string OwnName() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Adds the user and system time of the whole process, all threads included. Only the difference
// between two readings is of use: it tells work from sleep over the same stretch of wall time.
double CpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The message box keeps its first line and adds the cause with its remedy.
TEST(PortOpenFailure, EachCauseInTheMessageBox) {
    TempDir dir;
    // A regular file can be opened but not set up as a terminal, so this row expects the first
    // line about configuring and not the one about opening.
    const std::string file = (dir.path / "notatty").string();
    std::ofstream(file) << "";
    VirtualBoard held;
    ASSERT_FALSE(held.DevicePath().empty());
    SerialPort holder; // another owner of the same terminal
    // The holder lives in this same process and keeps the port open through all the rows, which is
    // why the message is expected to name this program and its own PID.
    ASSERT_EQ(holder.Open(held.DevicePath(), 57600), SerialPort::OpenResult::Ok);

    Link link;
    const struct {
        const char* cause;
        std::string port;
        std::string firstLine;
        std::string says;
    } rows[] = {
        {"missing path", "/nonexistent/ttyQ", "  Opening port Error: /nonexistent/ttyQ   ", "Такого устройства нет"},
        {"regular file", file, " Configuring COM-port Error! ", "не терминал"},
        {"held by another program", held.DevicePath(), "  Opening port Error: " + held.DevicePath() + "   ",
         "Порт занят другой программой: " + OwnName() + " (PID " + std::to_string(::getpid()) + ")"},
    };
    for (const auto& row : rows) {
        // One session serves all the rows and its messages pile up, so the newest is the one to
        // read.
        OpenPort(link.session, row.port);
        ASSERT_FALSE(link.view.messages.empty());
        const std::string& box = link.view.messages.back();
        const auto newline = box.find('\n');
        ASSERT_NE(newline, std::string::npos) << row.cause << ": " << box;
        EXPECT_EQ(box.substr(0, newline), row.firstLine) << row.cause;
        // The search starts at the newline, so text in the first line can't pass for the cause.
        EXPECT_NE(box.find(row.says, newline), std::string::npos) << row.cause << ": " << box;
        EXPECT_FALSE(link.session.PortOpen()) << row.cause;
    }
}

// A user outside the device's group, met by a child that drops root for nobody in front of a terminal
// only its owner may open.
TEST(PortOpenFailure, NoPermissionNamesTheGroupAndTheCommand) {
    VirtualBoard board;
    const std::string device = board.DevicePath();
    ASSERT_FALSE(device.empty());
    // With mode 0600 the group has no access either, so the child is refused whatever the
    // terminal's mode was before. The advice still names the file's group, read below.
    ASSERT_EQ(::chmod(device.c_str(), 0600), 0);
    struct stat st{};
    ASSERT_EQ(::stat(device.c_str(), &st), 0);
    const std::string group = ::getgrgid(st.st_gid)->gr_name;

    // The child runs with user and group 65534 and without the supplementary groups it would
    // inherit. popen captures standard output alone, so 2>&1 brings in the error text of setpriv
    // or the shell too, and a failure shows it.
    const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups " QUORVEL_PROBE_PATH " " +
                                device + " 2>&1";
    FILE* child = ::popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string said;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, child)) said += buffer;
    // The probe returns 1 when the port will not open, 0 when it opens and 2 for a wrong number of
    // arguments. pclose waits for the child and gives a wait status, from which WEXITSTATUS takes
    // that code.
    EXPECT_EQ(WEXITSTATUS(::pclose(child)), 1) << said;
    for (const std::string& part : {"Нет прав"s, "группе " + group, "sudo usermod -aG " + group + " nobody"s,
                                    "войдите в систему заново"s})
        EXPECT_NE(said.find(part), std::string::npos) << said << " lacks: " << part;
}

class Replug : public ::testing::Test {
protected:
    // Every test starts with the link up. A fatal failure here keeps the test body from running.
    void SetUp() override {
        ASSERT_NE(board.server, nullptr) << "no pseudo-terminal";
        OpenPort(link.session, board.link);
        ASSERT_TRUE(PumpUntil([&] { return link.scheduler.LinkUp(); }, 3000));
    }

    // The order of the members matters: the board's path is built from dir, and destruction runs
    // backwards, so link goes first, then the board, and the directory last.
    TempDir dir;
    PluggableBoard board{(dir.path / "usb-Quorvel_VX5-20-if00-port0").string()};
    Link link;
};

TEST_F(Replug, UnpluggedTheLinkGoesDownQuietlyAndComesBackByItself) {
    ExchangeScheduler& s = link.scheduler;
    // Messages and beeps are compared with these counts later, so whatever the first connection
    // produced doesn't matter.
    const std::size_t boxes = link.view.messages.size();
    const int beeps = link.view.beeps;
    board.Unplug();
    // At once: a silent board would take 40 cycles (2 s) to count the watchdog down.
    ASSERT_TRUE(PumpUntil([&] { return !s.LinkUp(); }, 1000));
    EXPECT_FALSE(link.session.PortOpen());
    EXPECT_TRUE(link.session.RetryingPort());
    EXPECT_EQ(link.view.portStates.back(), "Порт " + board.link + " - ошибка");

    // Away for a while: the retries sleep between their tries, and none of them says anything.
    const double cpu = CpuSeconds();
    PumpFor(2500);
    // A retry loop that never slept would use about 2.5 s of CPU here, five times the limit.
    EXPECT_LT(CpuSeconds() - cpu, 0.5) << "seconds of CPU while the board was away for 2.5 s";
    EXPECT_EQ(link.view.messages.size(), boxes);
    EXPECT_EQ(link.view.beeps, beeps);
    EXPECT_FALSE(s.LinkUp());

    // Emptied before the board returns, so that the first request in the trace is the first one
    // after plugging in.
    board.trace.Clear();
    const auto plugged = std::chrono::steady_clock::now();
    ASSERT_TRUE(board.Plug());
    ASSERT_TRUE(PumpUntil([&] { return s.LinkUp(); }, 5000));
    std::cout << "link up again "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - plugged)
                     .count()
              << " ms after the board was plugged in\n";
    EXPECT_EQ(link.view.portStates.back(), "Порт " + board.link + " - ОК");
    EXPECT_FALSE(link.session.RetryingPort());
    // The link can be up before enough requests have been traced, and the indexing below needs at
    // least two.
    ASSERT_TRUE(PumpUntil([&] { return Requests(board.trace).size() >= 3; }, 2000));
    const std::vector<int> codes = Requests(board.trace);
    EXPECT_EQ(codes[0], rqBack) << "the board goes back to its initial state first";
    EXPECT_EQ(codes[1], rqStatus);
    EXPECT_EQ(link.view.messages.size(), boxes);
    EXPECT_EQ(link.view.beeps, beeps);
}

} // namespace
} // namespace quorvel::test
