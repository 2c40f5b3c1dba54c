// SelectNextRequest and HandleReply on their own: the test plays the I/O thread's part, handing the
// scheduler a request slot and reply frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "link_harness.h"

namespace quorvel::test {
namespace {

class Scheduler : public ::testing::Test {
protected:
    // One cycle's choice: the request code built, or -1 for none.
    int Cycle() {
        slot.requestReady = false;
        scheduler.SelectNextRequest(slot);
        return slot.requestReady ? slot.requestBuffer[frame::kCodeOffset] : -1;
    }
    std::vector<std::uint8_t> Built() const {
        return {slot.requestBuffer.begin(), slot.requestBuffer.begin() + slot.requestLength};
    }

    // A reply frame with this code and status, and a payload of the given size (block bytes as given).
    void Reply(std::uint8_t code, std::uint8_t status, std::size_t payload, const BoardStatus& block = {}) {
        std::vector<std::uint8_t> bytes(payload, 0);
        std::copy_n(block.bytes.begin(), std::min(payload, block.bytes.size()), bytes.begin());
        std::vector<std::uint8_t> frame(FrameSize(payload));
        EncodeFrame(frame, 0x61, code, status, bytes);
        scheduler.HandleReply(frame);
    }

    int eepromErrors = 0;
    CheckedProgram program;
    ExchangeScheduler scheduler{program, [this] { ++eepromErrors; }};
    RequestSlot slot;
};

TEST_F(Scheduler, OrderOnePerCycleAndPolling) {
    program.imageWordCount  = 2;
    program.programImage[0] = 0x21FF;
    program.programImage[1] = 0xE000;
    for (const Request r : {Request::LinkQuery, Request::BoardReset, Request::EepromErase, Request::EepromWrite,
                            Request::DirectCommand, Request::Upload})
        scheduler.Raise(r);
    scheduler.Raise(Request::RunControl, RunControlButton::Stop);

    std::vector<int> codes;
    for (int i = 0; i < 9; ++i) codes.push_back(Cycle());
    // Awaited replies pause the polls, but newly raised requests are still served.
    EXPECT_EQ(codes, (std::vector<int>{rqUpload, rqDirect, rqEepromWrite, rqEepromErase, rqReset, rqLinkQuery,
                                       rqStop, -1, -1}));
    EXPECT_EQ(scheduler.AwaitedReplyCode(), rqLinkQuery);

    scheduler.ResumePolling();
    EXPECT_EQ(Cycle(), rqStatus);
    scheduler.Raise(Request::RunControl, RunControlButton::Back);
    scheduler.Raise(Request::RunControl, RunControlButton::Play);
    EXPECT_EQ(Cycle(), rqStart); // the last button asked before the request is taken counts
    EXPECT_EQ(Cycle(), rqStatus); // a run-control request does not pause polling
}

TEST_F(Scheduler, AnEarlierReplyNeverAnswersANewRequest) {
    Reply(rqDirect, 0, 0); // the last transaction's answer
    scheduler.Raise(Request::DirectCommand, 0x21FF);
    ASSERT_EQ(Cycle(), rqDirect);
    EXPECT_NE(scheduler.LastReplyCode(), scheduler.AwaitedReplyCode());
    Reply(rqDirect, 0, 0);
    EXPECT_EQ(scheduler.LastReplyCode(), scheduler.AwaitedReplyCode());
}

TEST_F(Scheduler, PayloadsAsTheLineCarriesThem) {
    scheduler.Raise(Request::DirectCommand, 0x2EFF); // порт = вкл
    ASSERT_EQ(Cycle(), rqDirect);
    EXPECT_EQ(Built(), (std::vector<std::uint8_t>{0x77, 0x70, 0x61, 0x25, 0x06, 0x00, 0x00, 0x0A, 0x01, 0xFF, 0x2E,
                                                  0x00, 0x6B, 0x63}));

    program.imageWordCount  = 2;
    program.programImage[0] = 0x21FF;
    program.programImage[1] = 0xE001;
    scheduler.Raise(Request::Upload);
    ASSERT_EQ(Cycle(), rqUpload);
    const std::vector<std::uint8_t> upload = Built();
    ASSERT_EQ(upload.size(), 8u + 4 + 2);
    EXPECT_EQ(std::vector<std::uint8_t>(upload.begin() + 8, upload.begin() + 12),
              (std::vector<std::uint8_t>{0xFF, 0x21, 0x01, 0xE0}));
}

// The upload carries the image that was checked when it was asked for, even if the program is voided
// before the request goes out (the change test may run while the upload dialog waits).
TEST_F(Scheduler, TheUploadKeepsTheImageItWasRaisedWith) {
    program.imageWordCount  = 1;
    program.programImage[0] = 0x4201;
    scheduler.Raise(Request::Upload);
    program.imageWordCount = 0;
    ASSERT_EQ(Cycle(), rqUpload);
    EXPECT_EQ(Built().size(), 8u + 2 + 2);
    EXPECT_EQ(Built()[8], 0x01);
    EXPECT_EQ(Built()[9], 0x42);
}

// A waiter that gave up before its request was taken (no port, a silent line) leaves it pending: when
// the line works again it still goes out (an erase asked for is not lost), but nobody is left to clear
// the awaited code, so it must pause no poll.
TEST_F(Scheduler, ARequestTakenAfterItsWaiterGaveUpPausesNoPoll) {
    const Waits brief{.takeRounds = 2, .takeStepMs = 1, .pauseMs = 0, .replyRounds = 2, .replyStepMs = 1};
    const struct {
        Request r;
        std::uint8_t code;
    } rows[] = {{Request::EepromErase, rqEepromErase},
                {Request::DirectCommand, rqDirect},
                {Request::LinkQuery, rqLinkQuery},
                {Request::Upload, rqUpload}};
    for (const auto& [r, code] : rows) {
        const Outcome outcome = Transact(scheduler, r, brief, 0x21FF);
        const int shown = code;
        EXPECT_FALSE(outcome.taken) << shown;
        EXPECT_TRUE(scheduler.Pending(r)) << shown;
        EXPECT_EQ(scheduler.AwaitedReplyCode(), 0) << shown;

        EXPECT_EQ(Cycle(), shown);
        EXPECT_EQ(scheduler.AwaitedReplyCode(), 0) << shown;
        EXPECT_EQ(Cycle(), rqStatus) << shown;
        Reply(code, 0, 0); // handled as any reply
        EXPECT_EQ(scheduler.LastReplyCode(), code);
        EXPECT_EQ(Cycle(), rqStatus) << shown;
    }

    // Raised again before it went out, it has a waiter again: its reply is awaited as always.
    Transact(scheduler, Request::DirectCommand, brief, 0x21FF);
    scheduler.Raise(Request::DirectCommand, 0x2100);
    EXPECT_EQ(Cycle(), rqDirect);
    EXPECT_EQ(scheduler.AwaitedReplyCode(), rqDirect);
    EXPECT_EQ(Cycle(), -1);
}

TEST_F(Scheduler, WatchdogCountsDownOncePerCycle) {
    Reply(rqStatus, 0, 26);
    EXPECT_EQ(scheduler.LinkWatchdog(), 40);
    scheduler.Raise(Request::DirectCommand);
    ASSERT_EQ(Cycle(), rqDirect); // awaited from now on: nothing is built, the watchdog still counts
    for (int i = 0; i < 38; ++i) EXPECT_EQ(Cycle(), -1);
    EXPECT_EQ(scheduler.LinkWatchdog(), 1);
    Cycle();
    Cycle();
    EXPECT_EQ(scheduler.LinkWatchdog(), 0);
}

TEST_F(Scheduler, HandleReply) {
    BoardStatus block;
    block.bytes[BoardStatus::kPort1] = 0xA5;
    Reply(rqStatus, 0, 26, block);
    EXPECT_EQ(scheduler.LastReplyCode(), rqStatus);
    EXPECT_TRUE(scheduler.PanelRefresh());
    EXPECT_EQ(scheduler.Status().Port(1), 0xA5);
    EXPECT_EQ(scheduler.IoCount(), 1);

    // Gate bytes 22 = 0 and 23 = 5 freeze the panel.
    block.bytes[BoardStatus::kGateB] = 5;
    block.bytes[BoardStatus::kPort1] = 0x5A;
    Reply(rqStatus, 0, 26, block);
    EXPECT_FALSE(scheduler.PanelRefresh());
    EXPECT_EQ(scheduler.Status().Port(1), 0x5A);

    // A status reply too short for the block keeps the old block and refresh state.
    Reply(rqStatus, 0, 10);
    EXPECT_EQ(scheduler.Status().Port(1), 0x5A);
    EXPECT_FALSE(scheduler.PanelRefresh());

    // Status 0x10: not counted, but code, status and watchdog follow.
    for (int i = 0; i < 10; ++i) Cycle();
    Reply(rqDirect, 0x10, 0);
    EXPECT_EQ(scheduler.LastReplyCode(), rqDirect);
    EXPECT_EQ(scheduler.LastReplyStatus(), 0x10);
    EXPECT_EQ(scheduler.LinkWatchdog(), 40);
    EXPECT_EQ(scheduler.IoCount(), 3);

    // EEPROM replies: only a non-zero status shows "ERROR EEPROM".
    Reply(rqEepromWrite, 0, 0);
    Reply(rqEepromErase, 0, 0);
    EXPECT_EQ(eepromErrors, 0);
    Reply(rqEepromErase, 0x01, 0);
    Reply(rqEepromWrite, 0x10, 0);
    EXPECT_EQ(eepromErrors, 2);
    Reply(rqDirect, 0x01, 0); // a refused direct command is the console's affair
    EXPECT_EQ(eepromErrors, 2);
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// Which poll a status reply answers: the oldest still on its way; one older than the last two was lost.
TEST_F(Scheduler, StatusRepliesAnswerThePollsInOrder) {
    const struct {
        const char* events; // p: a poll goes out, r: a status reply arrives, t: run control taken
        std::uint32_t answered;
    } rows[] = {
        {"",         0},
        {"r",        0}, // no poll yet: it answers none
        {"pr",       1},
        {"pprr",     2},
        {"ppppr",    3}, // polls 1 and 2 lost
        {"pppprr",   4},
        {"pprpr",    2},
        {"ptr",      1}, // the reply to the poll before the take
        {"ptprr",    2},
    };
    for (const auto& row : rows) {
        ExchangeScheduler fresh{program};
        for (const char* e = row.events; *e; ++e) {
            slot.requestReady = false;
            if (*e == 'p') fresh.SelectNextRequest(slot);
            if (*e == 't') {
                fresh.Raise(Request::RunControl);
                fresh.SelectNextRequest(slot);
            }
            if (*e == 'r') {
                std::vector<std::uint8_t> frame(FrameSize(BoardStatus::kSize));
                EncodeFrame(frame, 0x61, rqStatus, 0, std::vector<std::uint8_t>(BoardStatus::kSize));
                fresh.HandleReply(frame);
            }
        }
        EXPECT_EQ(fresh.PollsAnswered(), row.answered) << row.events;
        if (std::string_view(row.events).find('t') != std::string_view::npos) {
            EXPECT_EQ(fresh.PollsBeforeTake(Request::RunControl), 1u) << row.events;
        }
    }
}

} // namespace
} // namespace quorvel::test
