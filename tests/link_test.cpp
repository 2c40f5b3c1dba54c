// The whole link over a real pseudo-terminal against the board emulator, with the I/O thread (so
// ThreadSanitizer sees its hand-offs): broken replies, failed opens, the port's own settings. The
// exchange's timing and order are tested on the test's clock (session_clock_test.cpp).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link_harness.h"

namespace quorvel::test {
namespace {

constexpr int kLinkUpMs = 3000;

// The message box's first line: the port owner's error text (a second line says why).
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

class LinkOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(board.DevicePath().empty()) << "no pseudo-terminal";
        OpenPort(link.session, board.DevicePath());
        ASSERT_TRUE(PumpUntil([&] { return link.scheduler.LinkUp(); }, kLinkUpMs));
    }

    VirtualBoard board;
    Link link;
};

TEST_F(LinkOverPty, BoardErrorsAndEepromStatus) {
    ExchangeScheduler& s = link.scheduler;
    BoardFaults faults;
    faults.status[rqEepromWrite] = 0x10;
    board.emulator.SetFaults(faults);
    s.Raise(Request::EepromWrite);
    ASSERT_TRUE(PumpUntil([&] { return s.LastReplyCode() == rqEepromWrite; }, 2000));
    EXPECT_EQ(s.LastReplyStatus(), 0x10);
    EXPECT_EQ(link.view.eepromErrors, 1);
    s.ResumePolling();
}

TEST_F(LinkOverPty, SurvivesNoiseSplitTruncatedAndOversizedReplies) {
    ExchangeScheduler& s = link.scheduler;
    BoardFaults faults;
    faults.noise = true;
    faults.split = true;
    faults.truncate = {rqLinkQuery};
    faults.oversize = {rqReset};
    board.emulator.SetFaults(faults);
    for (const std::uint8_t code : {rqLinkQuery, rqReset}) {
        s.Raise(code == rqLinkQuery ? Request::LinkQuery : Request::BoardReset);
        ASSERT_TRUE(PumpUntil([&] { return s.AwaitedReplyCode() == code; }, 1000));
        PumpFor(300); // its broken reply arrives; nothing comes of it
        EXPECT_NE(s.LastReplyCode(), code);
        s.ResumePolling();
        const std::int32_t count = s.IoCount();
        ASSERT_TRUE(PumpUntil([&] { return s.IoCount() >= count + 3; }, 2000)) << "after code " << int(code);
        EXPECT_EQ(s.LastReplyCode(), rqStatus);
    }
}

// With no port open the link is down at once (nothing stands behind the board's last answers), nothing
// is sent, and only a reply brings the link up again.
TEST_F(LinkOverPty, FailedOpenTakesTheLinkDownAndSendsNothingThenReopens) {
    ExchangeScheduler& s = link.scheduler;
    ASSERT_GT(s.LinkWatchdog(), 0);
    OpenPort(link.session, "/nonexistent/ttyQ");
    EXPECT_EQ(link.view.portStates.back(), "Порт /nonexistent/ttyQ - ошибка");
    ASSERT_EQ(link.view.messages.size(), 1u);
    EXPECT_EQ(FirstLine(link.view.messages.back()), "  Opening port Error: /nonexistent/ttyQ   ");
    EXPECT_EQ(link.view.beeps, 1);
    EXPECT_EQ(s.LinkWatchdog(), 0);
    EXPECT_FALSE(s.LinkUp());
    board.trace.Clear();
    PumpFor(400);
    EXPECT_TRUE(Requests(board.trace).empty());
    EXPECT_FALSE(s.LinkUp());

    // Reopening the same port twice in a row works.
    for (int i = 0; i < 2; ++i) {
        OpenPort(link.session, board.DevicePath());
        EXPECT_EQ(link.view.portStates.back(), "Порт " + board.DevicePath() + " - ОК");
        const std::size_t seen = Requests(board.trace).size();
        ASSERT_TRUE(PumpUntil([&] { return Requests(board.trace).size() >= seen + 3; }, 2000));
        EXPECT_TRUE(s.LinkUp());
    }
}

// A pumping wait's round ends when its condition comes true, not when its sleep is over; the rounds
// still count. The step here is far longer than the test may take, so only an early end passes.
TEST(PumpingWait, ARoundEndsOnceItsConditionHolds) {
    constexpr int kLongStepMs = 60000;
    MainThreadHandOff handOff;
    const struct {
        const char* name;
        std::function<void(std::atomic<bool>&)> worker;
    } rows[] = {
        {"set inside a hand-off", [&](std::atomic<bool>& flag) { handOff.Call([&] { flag = true; }); }},
        {"set by another thread, which wakes the waits",
         [](std::atomic<bool>& flag) {
             SleepMs(20);
             flag = true;
             WakeMainThreadWaits();
         }},
    };
    for (const auto& row : rows) {
        std::atomic<bool> flag{false};
        const auto start = std::chrono::steady_clock::now();
        std::thread worker([&] { row.worker(flag); });
        const int rounds = PumpingWait(3, kLongStepMs, [&] { return flag.load(); });
        worker.join();
        EXPECT_EQ(rounds, 1) << row.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kLongStepMs / 2))
            << row.name;
    }
}

#ifndef NDEBUG
// The pump and the link's main-thread calls end the program when another thread makes them, in the
// builds that check (debug and sanitizer builds).
TEST(MainThreadDeathTest, ACallFromAnotherThreadEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { ProcessMessages(); }).join(), "main-thread call ran on another thread");
    CheckedProgram program;
    ExchangeScheduler scheduler(program);
    EXPECT_DEATH(std::thread([&] { scheduler.Raise(Request::LinkQuery); }).join(), "another thread");
}
#endif

TEST(LinkPort, OpenErrorsAndTheirTexts) {
    Link link;
    const struct {
        std::string name;
        std::string message;
    } rows[] = {
        {"/dev/null", " Configuring COM-port Error! "},
        {"", "  Opening port Error:    "},
        {"nosuchtty9", "  Opening port Error: nosuchtty9   "},
    };
    for (const auto& row : rows) {
        OpenPort(link.session, row.name);
        EXPECT_EQ(FirstLine(link.view.messages.back()), row.message) << "port \"" << row.name << "\"";
        EXPECT_EQ(link.view.portStates.back(), "Порт " + row.name + " - ошибка");
        EXPECT_FALSE(link.session.PortOpen());
    }
    EXPECT_EQ(link.view.beeps, 3);
}

TEST(LinkPort, ExclusiveAndSettingsWrittenBackAtShutdownWhileExchanging) {
    VirtualBoard board;
    ASSERT_FALSE(board.DevicePath().empty());
    {
        // Give the device settings of its own, to see them come back.
        const int fd = ::open(board.DevicePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfsetspeed(&t, B9600);
        ::tcsetattr(fd, TCSANOW, &t);
        ::close(fd);
    }
    {
        Link link;
        OpenPort(link.session, board.DevicePath());
        ASSERT_TRUE(PumpUntil([&] { return link.scheduler.LinkUp(); }, kLinkUpMs));

        SerialPort second;
        EXPECT_EQ(second.Open(board.DevicePath(), 57600), SerialPort::OpenResult::OpenFailed);

        // Reopening keeps the device's own settings for the end, not our 57600.
        OpenPort(link.session, board.DevicePath());
        ASSERT_TRUE(PumpUntil([&] { return Requests(board.trace).size() > 3; }, kLinkUpMs));
    } // destroyed while exchanging
    const int fd = ::open(board.DevicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    ::tcgetattr(fd, &t);
    EXPECT_EQ(::cfgetospeed(&t), B9600);
    ::close(fd);
}

} // namespace
} // namespace quorvel::test
