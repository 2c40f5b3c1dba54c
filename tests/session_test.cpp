// The board session without any window: the built-in board, run control by its button, and the closing
// order, against a board served on a pseudo-terminal with its trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "board_process.h"
#include "link_harness.h"

namespace quorvel::test {
namespace {

constexpr int kLinkUpMs = 3000;

std::vector<int> Commands(const FrameTrace& trace) {
    std::vector<int> codes = Requests(trace);
    codes.erase(std::remove(codes.begin(), codes.end(), rqStatus), codes.end());
    return codes;
}

// VIRTUAL is the session's own board, made once and kept through every reopening; the record follows
// its own clock while it answers, and the polls once another port is chosen.
TEST(Session, TheBuiltInBoardAndTheRecordsFeed) {
    Link link;
    EXPECT_EQ(link.session.Board(), nullptr);
    OpenPort(link.session, kVirtualPortName);
    ASSERT_TRUE(PumpUntil([&] { return link.scheduler.LinkUp(); }, kLinkUpMs));
    VirtualBoard* board = link.session.Board();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(link.session.OnVirtualBoard());
    EXPECT_TRUE(link.session.Record().ExactFeed());

    OpenPort(link.session, kVirtualPortName);
    EXPECT_EQ(link.session.Board(), board);
    ASSERT_TRUE(PumpUntil([&] { return link.scheduler.LinkUp(); }, kLinkUpMs));

    VirtualBoard other;
    OpenPort(link.session, other.DevicePath());
    EXPECT_FALSE(link.session.OnVirtualBoard());
    EXPECT_FALSE(link.session.Record().ExactFeed());
    ASSERT_TRUE(PumpUntil([&] { return link.session.Record().Size() > 0; }, kLinkUpMs));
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
    EXPECT_EQ(link.session.Board()->emulator.State().runState, BoardStatus::kStopped);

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

// Run control goes out for the button asked; asked again before it is taken, the last button counts,
// once.
TEST(Session, RunControlCarriesItsButton) {
    VirtualBoard board;
    Link link;
    OpenPort(link.session, board.DevicePath());
    ASSERT_TRUE(PumpUntil([&] { return link.scheduler.LinkUp(); }, kLinkUpMs));
    const struct {
        std::vector<RunControlButton> asked;
        std::vector<int> sent;
    } rows[] = {
        {{RunControlButton::Play}, {rqStart}},
        {{RunControlButton::Stop}, {rqStop}},
        {{RunControlButton::Play, RunControlButton::Back}, {rqBack}},
        {{RunControlButton::Back, RunControlButton::Stop, RunControlButton::Play}, {rqStart}},
    };
    for (const auto& row : rows) {
        board.trace.Clear();
        for (const RunControlButton b : row.asked) link.session.RunControl(b);
        ASSERT_TRUE(PumpUntil([&] { return Requests(board.trace).size() >= 3; }, kLinkUpMs));
        EXPECT_EQ(Commands(board.trace), row.sent) << row.sent.front();
    }
}

// The closing order: the window's has six 50 ms pauses, the exchange still on through the first three;
// a tool's has none. Either way nothing reaches the line afterwards, and the port owner is gone.
TEST(Session, TheClosingOrder) {
    for (const bool fixedPauses : {true, false}) {
        VirtualBoard board;
        RecordingView view;
        CheckedProgram program;
        BoardSession session(view, program, {.programDirectory = {}, .fixedPauses = fixedPauses});
        OpenPort(session, board.DevicePath());
        ASSERT_TRUE(PumpUntil([&] { return session.Link().LinkUp(); }, kLinkUpMs));
        board.trace.Clear();
        const auto start = std::chrono::steady_clock::now();
        Close(session);
        const auto took  = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(session.Started()) << fixedPauses;
        const std::size_t during = Requests(board.trace).size();
        if (fixedPauses) {
            EXPECT_GE(took, std::chrono::milliseconds(6 * 50)) << "the pauses are the closing order's own";
            EXPECT_GE(during, 1u) << "the exchange goes on through the first pauses";
        }
        PumpFor(300);
        EXPECT_EQ(Requests(board.trace).size(), during) << fixedPauses;
    }
}

} // namespace
} // namespace quorvel::test
