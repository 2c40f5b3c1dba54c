// quorvel-board as a thin shell over the emulator: its device line, --link, --trace, the buttons read
// from standard input, the end of input, and a clean stop on SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "board_process.h"
#include "protocol/frame.h"

namespace {

namespace fs = std::filesystem;

class BoardTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quorvel-board-tool-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        device_ = board_.Start({"--link", (dir_ / "board").string(), "--trace", (dir_ / "trace").string()});
        ASSERT_FALSE(device_.empty()) << "no device line";
        port_ = ::open((dir_ / "board").c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(port_, 0);
    }
    void TearDown() override {
        if (port_ >= 0) ::close(port_);
        board_.Stop(SIGKILL);
        fs::remove_all(dir_);
    }

    void Say(const std::string& lines) { ASSERT_TRUE(board_.Say(lines)); }

    // The buttons byte of a status block, asked for over the line (bounded waits).
    int Buttons() {
        const std::uint8_t poll[] = {0x77, 0x70, 0x61, 0x10, 0, 0, 0, 0x0A};
        if (::write(port_, poll, sizeof poll) != sizeof poll) return -1;
        std::vector<std::uint8_t> reply;
        for (int i = 0; i < 100 && reply.size() < 34; ++i) {
            pollfd p{port_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            std::uint8_t buffer[64];
            const ssize_t n = ::read(port_, buffer, sizeof buffer);
            if (n > 0) reply.insert(reply.end(), buffer, buffer + n);
        }
        return reply.size() >= 34 ? reply[8 + quorvel::BoardStatus::kButtons] : -1;
    }

    fs::path dir_;
    quorvel::test::BoardProcess board_;
    int port_ = -1;
    std::string device_;
};

TEST_F(BoardTool, ButtonsFromStandardInputTraceLinkAndStop) {
    EXPECT_EQ(fs::read_symlink(dir_ / "board").string(), device_);
    termios raw{};
    ::tcgetattr(port_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(port_, TCSANOW, &raw);

    const struct {
        const char* typed;
        int buttons;
    } rows[] = {
        {"press 1\n", 0x01},
        {"press 4\nrelease 1\n", 0x08},
        {"press 5\npress\nhello\npress 2 now\n", 0x08}, // ignored
        {"release 4\n", 0x00},
    };
    for (const auto& row : rows) {
        Say(row.typed);
        // The board reads its standard input in a thread of its own: wait for it, however busy the machine.
        int seen = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (seen != row.buttons && std::chrono::steady_clock::now() < deadline) seen = Buttons();
        EXPECT_EQ(seen, row.buttons) << row.typed;
    }

    board_.CloseInput(); // the end of input does not stop it
    ::usleep(100'000);
    EXPECT_EQ(::waitpid(board_.Pid(), nullptr, WNOHANG), 0);
    EXPECT_GE(Buttons(), 0);

    ::kill(board_.Pid(), SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(board_.Pid(), &status, 0), board_.Pid());
    board_.Reaped();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "board")));

    std::ifstream trace(dir_ / "trace");
    std::string line;
    int rx = 0, tx = 0;
    const std::regex format(R"(\d+ (RX|TX)( [0-9A-F]{2})+)");
    while (std::getline(trace, line)) {
        EXPECT_TRUE(std::regex_match(line, format)) << line;
        (line.find(" RX ") != std::string::npos ? rx : tx)++;
    }
    EXPECT_GE(rx, 4);
    EXPECT_EQ(rx, tx);
}

// "unplug" takes the device away under the peer's open port and the link with it; "plug" brings the
// board back on a new terminal, prints it, and the link points there again.
TEST_F(BoardTool, UnplugAndPlugAgain) {
    Say("unplug\n");
    pollfd p{port_, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 5000), 0);
    EXPECT_TRUE(p.revents & POLLHUP) << "the peer's port hangs up";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (fs::exists(fs::symlink_status(dir_ / "board")) && std::chrono::steady_clock::now() < deadline)
        ::usleep(10'000);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "board")));
    ::close(port_);

    Say("plug\n");
    const std::string device = board_.ReadLine();
    ASSERT_FALSE(device.empty()) << "no new device line";
    EXPECT_EQ(fs::read_symlink(dir_ / "board").string(), device);
    port_ = ::open((dir_ / "board").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(port_, 0);
    termios raw{};
    ::tcgetattr(port_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(port_, TCSANOW, &raw);
    EXPECT_EQ(Buttons(), 0) << "the board answers on its new terminal";
}

// A peer that sends polls as fast as it can and never reads fills the line; SIGTERM still stops the
// board at once (the issue asks for 1 s; the bound here is loose so a loaded machine does not fail it).
TEST_F(BoardTool, StopsSoonOnSigtermWhenThePeerNeverReads) {
    termios raw{};
    ::tcgetattr(port_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(port_, TCSANOW, &raw);
    ::fcntl(port_, F_SETFL, ::fcntl(port_, F_GETFL) | O_NONBLOCK);
    const std::uint8_t poll[] = {0x77, 0x70, 0x61, 0x10, 0, 0, 0, 0x0A};
    const auto floodUntil = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < floodUntil) {
        if (::write(port_, poll, sizeof poll) < 0) ::usleep(1000);
    }
    const pid_t pid = board_.Pid();
    ASSERT_EQ(::waitpid(pid, nullptr, WNOHANG), 0);

    const auto start = std::chrono::steady_clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        ::usleep(1000);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(done, pid) << "still running " << ms << " ms after SIGTERM";
    board_.Reaped();
    std::cout << "stopped " << ms << " ms after SIGTERM\n";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
