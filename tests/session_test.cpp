// The board session without any window, on the I/O thread against boards served on pseudo-terminals:
// the built-in board and the record's feed, and step by step. The sequences' timing is tested on the
// test's clock (session_clock_test.cpp).
#include <gtest/gtest.h>

#include "board_process.h"
#include "link_harness.h"

namespace quorvel::test {
namespace {

constexpr int kLinkUpMs = 3000;

// VIRTUAL is the board the front end attached, served once and kept through every reopening; the
// record follows its own clock while it answers, and the polls once another port is chosen.
TEST(Session, TheBuiltInBoardAndTheRecordsFeed) {
    Link link;
    OpenPort(link.session, kVirtualPortName);
    ASSERT_TRUE(PumpUntil([&] { return link.scheduler.LinkUp(); }, kLinkUpMs));
    EXPECT_TRUE(link.session.OnVirtualBoard());
    EXPECT_TRUE(link.session.Record().ExactFeed());
    const std::string served = link.board.DevicePath();
    link.board.emulator.SetButton(2, true); // the session's board is the attached one: it shows the press
    ASSERT_TRUE(PumpUntil([&] { return (link.scheduler.Status().bytes[BoardStatus::kButtons] & 0x02) != 0; },
                          kLinkUpMs));

    OpenPort(link.session, kVirtualPortName);
    EXPECT_EQ(link.board.DevicePath(), served);
    ASSERT_TRUE(PumpUntil([&] { return link.scheduler.LinkUp(); }, kLinkUpMs));

    VirtualBoard other;
    OpenPort(link.session, other.DevicePath());
    EXPECT_FALSE(link.session.OnVirtualBoard());
    EXPECT_FALSE(link.session.Record().ExactFeed());
    ASSERT_TRUE(PumpUntil([&] { return link.session.Record().Size() > 0; }, kLinkUpMs));
}

// A front end without a built-in board (a tool on a real port alone) has no VIRTUAL to open.
TEST(Session, NoBoardAttachedNoVirtualPort) {
    RecordingView view;
    CheckedProgram program;
    BoardSession session(view, program, {});
    EXPECT_FALSE(OpenPort(session, kVirtualPortName));
    EXPECT_FALSE(session.OnVirtualBoard());
    EXPECT_FALSE(session.StepLine().has_value());
    Close(session);
}

// Step by step is the virtual board's own: on a real board's port (quorvel-board here) the session
// steps nothing, and the board's state stays as the board keeps it.
TEST(Session, StepsOnlyOnTheVirtualBoard) {
    Link link;
    OpenPort(link.session, kVirtualPortName);
    ASSERT_TRUE(PumpUntil([&] { return link.scheduler.LinkUp(); }, kLinkUpMs));
    EXPECT_TRUE(link.session.CanStep());
    const std::optional<LineStep> end = link.session.StepLine(); // no program: its end
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->kind, LineStep::Kind::Ended);
    EXPECT_EQ(link.board.emulator.State().runState, BoardStatus::kStopped);

    BoardProcess board;
    const std::string device = board.Start({});
    ASSERT_FALSE(device.empty());
    OpenPort(link.session, device);
    ASSERT_TRUE(PumpUntil([&] { return link.scheduler.LinkUp(); }, kLinkUpMs));
    EXPECT_FALSE(link.session.CanStep());
    EXPECT_FALSE(link.session.StepLine().has_value());
    link.session.SetRunTo(0);
    EXPECT_FALSE(link.session.TakeStopBefore());
}

} // namespace
} // namespace quorvel::test
