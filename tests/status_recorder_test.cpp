// The record of the board's state: what is kept, how far back, and the CSV it writes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "protocol/status_recorder.h"
#include "protocol/status_signals.h"

namespace quorvel {
namespace {

// A status block with a few bytes set: {offset, value} pairs.
BoardStatus Block(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
    BoardStatus status;
    for (const auto& [offset, value] : bytes) status.bytes[offset] = value;
    return status;
}

std::string Csv(const StatusRecorder& recorder) {
    std::ostringstream out;
    WriteCsv(out, recorder.All(), recorder.OriginMs());
    return out.str();
}

const std::string kHeader = "time_ms,step,run_state,port_1,port_2,port_3,port_4,port_5,port_6,port_7,"
                            "relays,keys,buttons,\xD0\x90,\xD0\x92,note\n";

// The note byte as the language writes its notes: silence and codes the board does not play have none.
TEST(StatusSignals, NoteNames) {
    const struct {
        unsigned code;
        const char* name;
    } rows[] = {{0, ""}, {1, "До"}, {5, "Соль"}, {7, "Си"}, {8, "До+"}, {12, "Соль+"}, {14, "Си+"}, {15, ""}, {255, ""}};
    for (const auto& row : rows) EXPECT_EQ(NoteName(row.code), row.name) << row.code;
}

// The pitch of each note the board plays, to a hundredth of a hertz; '+' doubles it.
TEST(StatusSignals, NoteFrequencies) {
    const struct {
        unsigned code;
        double hz;
    } rows[] = {{0, 0},       {1, 261.63}, {2, 293.66}, {3, 329.63},  {4, 349.23}, {5, 392.00},
                {6, 440.00},  {7, 493.88}, {8, 523.25}, {13, 880.00}, {14, 987.77}, {15, 0}, {255, 0}};
    for (const auto& row : rows) EXPECT_NEAR(NoteFrequency(row.code), row.hz, 0.005) << row.code;
}

TEST(StatusRecorderTest, KeepsOnlyChangesAndWritesThemAsCsv) {
    const struct {
        std::int64_t ms;
        BoardStatus block;
        bool exact;
        const char* what;
    } script[] = {
        {1000, Block({{BoardStatus::kRunState, 8}}), false, "first block: kept"},
        {1050, Block({{BoardStatus::kRunState, 8}}), false, "same again: not kept"},
        {1100, Block({{BoardStatus::kRunState, 8}, {BoardStatus::kGateA, 1}}), false, "gate only: not kept"},
        {1150, Block({{BoardStatus::kRunState, 8}, {BoardStatus::kSound, 3}}), false, "real board's note: not kept"},
        {1200, Block({{BoardStatus::kRunState, 2}, {BoardStatus::kPort1, 0xFF}}), false, "kept"},
        {1250, Block({{BoardStatus::kRunState, 2}, {BoardStatus::kPort1, 0xFF}, {BoardStatus::kStep, 0x34},
                      {BoardStatus::kStep + 1, 0x12}, {BoardStatus::kVarA, 250}, {BoardStatus::kKeys, 0x3F}}),
         false, "step 0x1234, А, keys: kept"},
        {1240, Block({{BoardStatus::kRunState, 4}}), false, "earlier time: kept at the last time"},
        {1300, Block({{BoardStatus::kRunState, 4}, {BoardStatus::kSound, 7}}), true, "exact, with its note"},
        {1301, Block({{BoardStatus::kRunState, 4}, {BoardStatus::kSound, 9}}), true, "exact note change: kept"},
    };
    StatusRecorder recorder;
    for (const auto& s : script) {
        if (s.exact)
            recorder.RecordExact(s.ms, s.block);
        else
            recorder.RecordPolled(s.ms, s.block);
    }
    EXPECT_EQ(recorder.Size(), 6u);
    EXPECT_EQ(recorder.OriginMs(), 1000);
    EXPECT_EQ(Csv(recorder), kHeader + "0,0,8,0,0,0,0,0,0,0,0,0,0,0,0,\n"
                                       "200,0,2,255,0,0,0,0,0,0,0,0,0,0,0,\n"
                                       "250,4660,2,255,0,0,0,0,0,0,0,63,0,250,0,\n"
                                       "250,0,4,0,0,0,0,0,0,0,0,0,0,0,0,\n"
                                       "300,0,4,0,0,0,0,0,0,0,0,0,0,0,0,7\n"
                                       "301,0,4,0,0,0,0,0,0,0,0,0,0,0,0,9\n");
}

TEST(StatusRecorderTest, ExactFeedReplacesThePolls) {
    StatusRecorder recorder;
    recorder.RecordPolled(10, Block({{BoardStatus::kPort1, 1}}));
    EXPECT_EQ(recorder.KnownUntilMs(500), 10);
    recorder.RecordPolled(60, Block({{BoardStatus::kPort1, 1}}));
    EXPECT_EQ(recorder.KnownUntilMs(500), 60) << "an unchanged block still moves the known time";
    recorder.SetExactFeed(true);
    recorder.RecordPolled(100, Block({{BoardStatus::kPort1, 2}}));
    EXPECT_EQ(recorder.Size(), 1u) << "a block that arrives while the board records itself is ignored";
    recorder.RecordExact(103, Block({{BoardStatus::kPort1, 1}}));
    EXPECT_EQ(recorder.Size(), 2u) << "the change of feed is kept: the note becomes known";
    recorder.RecordExact(104, Block({{BoardStatus::kPort1, 3}}));
    EXPECT_EQ(recorder.KnownUntilMs(500), 500) << "the board's own record is complete up to now";
    recorder.SetExactFeed(false);
    recorder.RecordPolled(200, Block({{BoardStatus::kPort1, 3}}));
    EXPECT_EQ(recorder.Size(), 4u);
    EXPECT_EQ(recorder.KnownUntilMs(500), 200);
}

TEST(StatusRecorderTest, RingKeepsTheNewestAndFindsByTime) {
    StatusRecorder recorder(4);
    for (std::uint8_t i = 1; i <= 10; ++i)
        recorder.RecordPolled(100 * i, Block({{BoardStatus::kVarB, i}}));
    ASSERT_EQ(recorder.Size(), 4u);
    EXPECT_EQ(recorder.FirstMs(), 700);
    EXPECT_EQ(recorder.OriginMs(), 100) << "the axis keeps its zero when old changes go";

    const struct {
        std::int64_t from, to;
        std::vector<std::int64_t> times;
    } ranges[] = {
        {0, 650, {}},                  // before what is kept
        {0, 750, {700}},               // from the start
        {750, 850, {700, 800}},        // the state in force at the start, then the change
        {800, 800, {800}},             // a change exactly at the start
        {950, 5000, {900, 1000}},      // past the end
        {1100, 1200, {1000}},          // after the last change: the state then
        {900, 800, {}},                // an empty range
    };
    for (const auto& r : ranges) {
        std::vector<std::int64_t> times;
        for (const RecordedChange& c : recorder.Between(r.from, r.to)) times.push_back(c.timeMs);
        EXPECT_EQ(times, r.times) << r.from << ".." << r.to;
    }
    RecordedChange at;
    EXPECT_FALSE(recorder.At(699, at));
    ASSERT_TRUE(recorder.At(850, at));
    EXPECT_EQ(SignalValue(at.status, Signal::VarB), 8u);

    recorder.Clear();
    EXPECT_EQ(recorder.Size(), 0u);
    EXPECT_EQ(recorder.OriginMs(), -1);
    EXPECT_EQ(Csv(recorder), kHeader);
}

// A start is where the run state turns to running: not a block that was running already when the
// record began, not a stop, not a second running block; the starts go with the changes the ring drops.
TEST(StatusRecorderTest, KnowsWhereTheProgramStarted) {
    const std::uint8_t running = BoardStatus::kRunning, stopped = BoardStatus::kStopped, back = BoardStatus::kAtInitialState;
    StatusRecorder recorder(5);
    const struct {
        std::int64_t ms;
        std::uint8_t runState, a;
    } blocks[] = {
        {100, running, 0}, // running when the record begins: no start seen
        {200, stopped, 0}, {300, running, 0}, // a start
        {400, running, 7},                    // still running
        {500, back, 7},    {600, running, 7}, // another
        {700, stopped, 7}, {800, running, 7}, // and another
    };
    for (const auto& b : blocks) recorder.RecordPolled(b.ms, Block({{BoardStatus::kRunState, b.runState}, {BoardStatus::kVarA, b.a}}));
    EXPECT_EQ(recorder.StartsBetween(0, 1000), (std::vector<std::int64_t>{600, 800})) << "300 went with the ring's oldest";
    EXPECT_EQ(recorder.StartsBetween(601, 799), std::vector<std::int64_t>{});
    const std::pair<std::int64_t, std::int64_t> last[] = {{599, -1}, {600, 600}, {799, 600}, {5000, 800}};
    for (const auto& [at, start] : last) EXPECT_EQ(recorder.LastStartMs(at), start) << at;
    EXPECT_EQ(Csv(recorder).substr(kHeader.size(), 4), "300,") << "the CSV counts from the record's own zero, not from a start";
    recorder.Clear();
    EXPECT_EQ(recorder.LastStartMs(5000), -1);
}

} // namespace
} // namespace quorvel
