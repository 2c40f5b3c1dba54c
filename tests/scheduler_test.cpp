// SelectNextRequest and HandleReply on their own: the port owner stays closed, so no cycle runs and
// the test plays the I/O thread's part.
#include <gtest/gtest.h>

#include <vector>

#include "link_harness.h"

namespace quorvel::test {
namespace {

class Scheduler : public ::testing::Test {
protected:
    static void SetUpTestSuite() { link = new Link(); }
    static void TearDownTestSuite() {
        delete link;
        link = nullptr;
    }
    void SetUp() override {
        ExchangeScheduler& s = link->scheduler;
        s.uploadPending = s.directCommandPending = s.eepromWritePending = s.eepromErasePending = false;
        s.boardResetPending = s.linkQueryPending = s.runControlPending = false;
        s.awaitedReplyCode = 0;
        s.linkWatchdog = 0;
        link->view = RecordingView{};
    }

    // One cycle's choice: the request code built, or -1 for none.
    int Cycle() {
        link->kxcom->request.requestReady = false;
        link->scheduler.SelectNextRequest();
        return link->kxcom->request.requestReady ? link->kxcom->request.requestBuffer[3] : -1;
    }

    void Reply(std::uint8_t code, std::uint8_t status, std::size_t payload) {
        auto& b = link->kxcom->replyBuffer;
        b.fill(0);
        b[0] = 0x77;
        b[3] = code;
        b[4] = static_cast<std::uint8_t>(payload);
        b[6] = status;
        b[7] = 0x0A;
        link->kxcom->replyLength = 8 + payload;
        link->scheduler.HandleReply();
    }

    static Link* link;
};
Link* Scheduler::link = nullptr;

TEST_F(Scheduler, OrderOnePerCycleAndPolling) {
    ExchangeScheduler& s = link->scheduler;
    link->program.imageWordCount = 2;
    link->program.programImage[0] = 0x21FF;
    link->program.programImage[1] = 0xE000;
    s.runControlPending = s.linkQueryPending = s.boardResetPending = s.eepromErasePending = true;
    s.eepromWritePending = s.directCommandPending = s.uploadPending = true;
    link->view.down = RunControlButton::Stop;

    std::vector<int> codes;
    for (int i = 0; i < 9; ++i) codes.push_back(Cycle());
    // Awaited replies pause the polls, but newly raised flags are still served.
    EXPECT_EQ(codes, (std::vector<int>{36, 37, 48, 49, 240, 18, 1, -1, -1}));
    EXPECT_EQ(s.awaitedReplyCode, 18);

    s.awaitedReplyCode = 0;
    EXPECT_EQ(Cycle(), 16);
    s.runControlPending = true;
    link->view.down = RunControlButton::Play;
    EXPECT_EQ(Cycle(), 2);
    EXPECT_EQ(Cycle(), 16); // a run-control request does not pause polling
}

TEST_F(Scheduler, AnEarlierReplyNeverAnswersANewRequest) {
    ExchangeScheduler& s = link->scheduler;
    Reply(37, 0, 0); // the last transaction's answer
    s.awaitedReplyCode = 0;
    s.directCommandPending = true;
    ASSERT_EQ(Cycle(), 37);
    EXPECT_NE(s.lastReplyCode, s.awaitedReplyCode);
    Reply(37, 0, 0);
    EXPECT_EQ(s.lastReplyCode, s.awaitedReplyCode);
}

TEST_F(Scheduler, UploadPayloadIsTheImageLowByteFirst) {
    link->program.imageWordCount = 2;
    link->program.programImage[0] = 0x21FF;
    link->program.programImage[1] = 0xE001;
    link->scheduler.uploadPending = true;
    ASSERT_EQ(Cycle(), 36);
    const auto& r = link->kxcom->request;
    ASSERT_EQ(r.requestLength, 8 + 4 + 2);
    EXPECT_EQ(std::vector<int>(r.requestBuffer.begin() + 8, r.requestBuffer.begin() + 12),
              (std::vector<int>{0xFF, 0x21, 0x01, 0xE0}));
}

TEST_F(Scheduler, WatchdogCountsDownOncePerCycle) {
    ExchangeScheduler& s = link->scheduler;
    Reply(16, 0, 26);
    EXPECT_EQ(s.linkWatchdog, 40);
    s.awaitedReplyCode = 37; // nothing is built, the watchdog still counts
    for (int i = 0; i < 39; ++i) EXPECT_EQ(Cycle(), -1);
    EXPECT_EQ(s.linkWatchdog, 1);
    Cycle();
    Cycle();
    EXPECT_EQ(s.linkWatchdog, 0);
}

TEST_F(Scheduler, HandleReply) {
    ExchangeScheduler& s = link->scheduler;
    const std::int32_t count = s.ioCount;

    link->kxcom->replyBuffer[8 + BoardStatus::kPort1] = 0xA5;
    Reply(16, 0, 26);
    EXPECT_EQ(s.lastReplyCode, 16);
    EXPECT_TRUE(s.panelRefresh);
    EXPECT_EQ(s.ioCount, count + 1);

    // Gate bytes 22 = 0 and 23 = 5 freeze the panel.
    auto& b = link->kxcom->replyBuffer;
    b.fill(0);
    b[0] = 0x77, b[3] = 16, b[4] = 26, b[7] = 0x0A;
    b[8 + BoardStatus::kGateB] = 5;
    b[8 + BoardStatus::kPort1] = 0x5A;
    link->kxcom->replyLength = 34;
    s.HandleReply();
    EXPECT_FALSE(s.panelRefresh);
    EXPECT_EQ(s.boardStatus.Port(1), 0x5A);

    // A status reply too short for the block keeps the old block and refresh state.
    Reply(16, 0, 10);
    EXPECT_EQ(s.boardStatus.Port(1), 0x5A);
    EXPECT_FALSE(s.panelRefresh);

    // Status 0x10: not counted, but code, status and watchdog follow.
    s.linkWatchdog = 3;
    Reply(37, 0x10, 0);
    EXPECT_EQ(s.lastReplyCode, 37);
    EXPECT_EQ(s.lastReplyStatus, 0x10);
    EXPECT_EQ(s.linkWatchdog, 40);
    EXPECT_EQ(s.ioCount, count + 3);

    // EEPROM replies: only a non-zero status shows "ERROR EEPROM".
    Reply(48, 0, 0);
    Reply(49, 0, 0);
    EXPECT_EQ(link->view.eepromErrors, 0);
    Reply(49, 0x01, 0);
    Reply(48, 0x10, 0);
    EXPECT_EQ(link->view.eepromErrors, 2);
    Reply(37, 0x01, 0); // a refused direct command is the console's affair
    EXPECT_EQ(link->view.eepromErrors, 2);
}

} // namespace
} // namespace quorvel::test
