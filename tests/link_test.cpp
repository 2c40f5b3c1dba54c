// The whole link over a real pseudo-terminal against the board emulator.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "link_harness.h"

namespace quorvel::test {
namespace {

constexpr int kLinkUpMs = 3000;

bool AllAre(const std::vector<int>& codes, int code) {
    return std::all_of(codes.begin(), codes.end(), [code](int c) { return c == code; });
}

class LinkOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(board.DevicePath().empty()) << "no pseudo-terminal";
        link.scheduler.OpenPort(board.DevicePath());
        ASSERT_TRUE(PumpUntil([&] { return link.scheduler.LinkUp(); }, kLinkUpMs));
    }

    VirtualBoard board;
    Link link;
};

TEST_F(LinkOverPty, OneStatusPollPerCycle) {
    EXPECT_EQ(link.view.portStates.back(), "Порт " + board.DevicePath() + " - ОК");
    board.trace.Clear();
    PumpFor(1000);
    const std::vector<int> codes = Requests(board.trace);
    EXPECT_TRUE(AllAre(codes, rqStatus));
    EXPECT_GE(codes.size(), 10u); // one per 50 ms cycle, plus the hand-offs' time
    EXPECT_LE(codes.size(), 21u);
    EXPECT_GE(link.scheduler.linkWatchdog, 39);
    EXPECT_TRUE(link.scheduler.panelRefresh);
    EXPECT_EQ(link.scheduler.boardStatus.bytes[BoardStatus::kRunState], BoardStatus::kAtInitialState);
}

TEST_F(LinkOverPty, PendingFlagsInOrderOnePerCycleAndNoPollsWhileAwaited) {
    ExchangeScheduler& s = link.scheduler;
    link.view.down = RunControlButton::Play;
    s.directCommand = DirectCommandPayload(0x21FF);
    board.trace.Clear();
    s.runControlPending = s.linkQueryPending = s.eepromWritePending = s.directCommandPending = true;
    // A poll already on its way when the flags went up may arrive first.
    auto commands = [&] {
        std::vector<TraceEntry> received;
        for (const TraceEntry& e : board.trace.Entries())
            if (e.received && (!received.empty() || e.Code() != rqStatus)) received.push_back(e);
        return received;
    };
    ASSERT_TRUE(PumpUntil([&] { return commands().size() >= 4; }, 2000));
    PumpFor(300);
    std::vector<TraceEntry> sent = commands();
    std::vector<int> codes;
    for (const TraceEntry& e : sent) codes.push_back(e.Code());
    EXPECT_EQ(codes, (std::vector<int>{37, 48, 18, 2}));
    for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_GE(sent[i].ms - sent[i - 1].ms, 30); // one per cycle

    s.awaitedReplyCode = 0; // the waiter is done: polling resumes
    ASSERT_TRUE(PumpUntil([&] { return commands().size() >= 5; }, 2000));
    EXPECT_EQ(commands()[4].Code(), rqStatus);
}

TEST_F(LinkOverPty, AwaitedReplyProtocolForADirectCommand) {
    ExchangeScheduler& s = link.scheduler;
    s.directCommand = DirectCommandPayload(0x21FF); // порт_1 = вкл
    s.directCommandPending = true;
    ASSERT_TRUE(PumpUntil([&] { return !s.directCommandPending; }, 1000));
    EXPECT_EQ(s.awaitedReplyCode, rqDirect);
    ASSERT_TRUE(PumpUntil([&] { return s.lastReplyCode == s.awaitedReplyCode; }, 1000));
    EXPECT_EQ(s.lastReplyStatus, 0);
    s.awaitedReplyCode = 0;
    ASSERT_TRUE(PumpUntil([&] { return s.boardStatus.Port(1) == 0xFF; }, 1000));
    EXPECT_EQ(board.emulator.State().ports[0], 0xFF);
}

TEST_F(LinkOverPty, NothingWrittenWhileAReplyIsAwaited) {
    link.scheduler.awaitedReplyCode = rqDirect;
    PumpFor(100);
    board.trace.Clear();
    const std::int32_t before = link.scheduler.linkWatchdog;
    PumpFor(500);
    EXPECT_TRUE(Requests(board.trace).empty());
    EXPECT_LE(link.scheduler.linkWatchdog, before - 5); // still counted down every cycle
    link.scheduler.awaitedReplyCode = 0;
}

TEST_F(LinkOverPty, BoardErrorsAndEepromStatus) {
    ExchangeScheduler& s = link.scheduler;
    BoardFaults faults;
    faults.status[rqEepromWrite] = 0x10;
    board.emulator.SetFaults(faults);
    s.eepromWritePending = true;
    ASSERT_TRUE(PumpUntil([&] { return s.lastReplyCode == rqEepromWrite; }, 2000));
    EXPECT_EQ(s.lastReplyStatus, 0x10);
    EXPECT_EQ(link.view.eepromErrors, 1);
    s.awaitedReplyCode = 0;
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
        (code == rqLinkQuery ? s.linkQueryPending : s.boardResetPending) = true;
        ASSERT_TRUE(PumpUntil([&] { return s.awaitedReplyCode == code; }, 1000));
        PumpFor(300); // its broken reply arrives; nothing comes of it
        EXPECT_NE(s.lastReplyCode, code);
        s.awaitedReplyCode = 0;
        const std::int32_t count = s.ioCount;
        ASSERT_TRUE(PumpUntil([&] { return s.ioCount >= count + 3; }, 2000)) << "after code " << int(code);
        EXPECT_EQ(s.lastReplyCode, rqStatus);
    }
}

TEST_F(LinkOverPty, FailedOpenKeepsTheWatchdogAndSendsNothingThenReopens) {
    ExchangeScheduler& s = link.scheduler;
    link.scheduler.OpenPort("/nonexistent/ttyQ");
    EXPECT_EQ(link.view.portStates.back(), "Порт /nonexistent/ttyQ - ошибка");
    ASSERT_EQ(link.view.messages.size(), 1u);
    EXPECT_EQ(link.view.messages.back(), "  Opening port Error: /nonexistent/ttyQ   ");
    EXPECT_EQ(link.view.beeps, 1);
    const std::int32_t watchdog = s.linkWatchdog;
    EXPECT_GT(watchdog, 0);
    board.trace.Clear();
    PumpFor(400);
    EXPECT_TRUE(Requests(board.trace).empty());
    EXPECT_EQ(s.linkWatchdog, watchdog);

    // Reopening the same port twice in a row works.
    for (int i = 0; i < 2; ++i) {
        s.OpenPort(board.DevicePath());
        EXPECT_EQ(link.view.portStates.back(), "Порт " + board.DevicePath() + " - ОК");
        const std::size_t seen = Requests(board.trace).size();
        ASSERT_TRUE(PumpUntil([&] { return Requests(board.trace).size() >= seen + 3; }, 2000));
    }
}

TEST_F(LinkOverPty, TheMainLoopAloneServesTheHandOffs) {
    board.trace.Clear();
    QEventLoop loop;
    QTimer::singleShot(600, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(Requests(board.trace).size(), 5u);
}

TEST(LinkPort, OpenErrorsAndTheirTexts) {
    Link link;
    const struct {
        std::string name;
        std::string message;
    } rows[] = {
        {"/dev/null", " Configuring COM-port Error! "},
        {"", "  Opening port Error:    "},
        {"nosuchtty9", "  Opening port Error: nosuchtty9   "},
        {"VIRTUAL", "  Opening port Error: VIRTUAL   "}, // no virtual board in this link
    };
    for (const auto& row : rows) {
        link.scheduler.OpenPort(row.name);
        EXPECT_EQ(link.view.messages.back(), row.message) << "port \"" << row.name << "\"";
        EXPECT_EQ(link.view.portStates.back(), "Порт " + row.name + " - ошибка");
        EXPECT_FALSE(link.kxcom->IsOpen());
    }
    EXPECT_EQ(link.view.beeps, 4);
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
        Link link([&] { return board.DevicePath(); });
        link.scheduler.OpenPort("VIRTUAL");
        ASSERT_TRUE(PumpUntil([&] { return link.scheduler.LinkUp(); }, kLinkUpMs));
        EXPECT_EQ(link.view.portStates.back(), "Порт VIRTUAL - ОК");

        SerialPort second;
        EXPECT_EQ(second.Open(board.DevicePath(), 57600), SerialPort::OpenResult::OpenFailed);

        // Reopening keeps the device's own settings for the end, not our 57600.
        link.scheduler.OpenPort("VIRTUAL");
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
