// The link's two kinds of wait as steps on the main loop: a bounded wait's rounds and its early end (on
// the test's clock), and a held pause that keeps a real worker thread's hand-off waiting while the
// loop goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "link/waits.h"
#include "link_harness.h"
#include "manual_loop.h"
#include "platform/event_loop.h"
#include "platform/main_thread.h"

namespace quorvel::test {
namespace {

// The rounds a wait ran, by when its condition first holds: the condition is asked before the first
// round and after each, so "from its Nth asking" puts the event at a known round. The wait ends with
// that round, on the test's clock.
TEST(BoundedWait, RoundsRunAndWhatCountsAsTimedOut) {
    constexpr int kStepMs = 5;
    const struct {
        const char* what;
        int rounds;
        int holdsFromAsking; // 0: never
        int expected;
    } rows[] = {
        {"the event before the wait", 4, 1, 0},
        {"the event in the second round", 4, 3, 2},
        {"no event: timed out", 4, 0, 4},
        {"the event in the last round still counts as timed out", 3, 4, 3},
        {"no round at all", 0, 0, 0},
    };
    for (const auto& row : rows) {
        ManualLoopScope loop;
        BoundedWait wait;
        int asked = 0;
        std::optional<int> ran;
        wait.Start(row.rounds, kStepMs, [&] { return row.holdsFromAsking > 0 && ++asked >= row.holdsFromAsking; },
                   [&](int rounds) { ran = rounds; });
        EXPECT_FALSE(ran.has_value()) << row.what << ": the callback ran inside Start";
        ASSERT_TRUE(loop->RunUntil([&] { return ran.has_value(); }, 1000)) << row.what;
        EXPECT_EQ(*ran, row.expected) << row.what;
        EXPECT_EQ(loop->NowMs(), row.expected * kStepMs) << row.what;
        EXPECT_FALSE(wait.Active()) << row.what;
    }
}

// A poke with the event there ends the round under way at once (a reply ends the console's wait as
// soon as it comes, not on the next tick); a poke without it changes nothing; a time-out ends the
// wait at once with all its rounds counted.
TEST(BoundedWait, APokeEndsTheRoundUnderWayATimeOutEndsTheWait) {
    constexpr int kLongRoundMs = 2000;
    {
        ManualLoopScope loop;
        BoundedWait wait;
        bool event = false;
        std::optional<int> ran;
        wait.Start(5, kLongRoundMs, [&] { return event; }, [&](int rounds) { ran = rounds; });
        loop->Advance(20);
        wait.Poke(); // nothing yet
        loop->Advance(20);
        EXPECT_FALSE(ran.has_value());
        event = true;
        wait.Poke();
        ASSERT_TRUE(loop->RunUntil([&] { return ran.has_value(); }, 5 * kLongRoundMs));
        EXPECT_EQ(*ran, 1) << "the round under way counts";
        EXPECT_EQ(loop->NowMs(), 40) << "ended at the poke, not at the round's end";
    }
    {
        ManualLoopScope loop;
        BoundedWait wait;
        std::optional<int> ran;
        wait.Start(5, kLongRoundMs, [] { return false; }, [&](int rounds) { ran = rounds; });
        loop->Advance(20);
        wait.TimeOut();
        ASSERT_TRUE(loop->RunUntil([&] { return ran.has_value(); }, 5 * kLongRoundMs));
        EXPECT_EQ(*ran, 5);
        EXPECT_EQ(loop->NowMs(), 20);
    }
}

// A worker's hand-off waits out a held pause while the loop's other events go on; released, the
// hold serves it before the next step (Serve) or after it (Continue).
TEST(HeldPause, TheHandOffsWaitWhileTheLoopGoesOn) {
    for (const HeldPause::Then then : {HeldPause::Then::Serve, HeldPause::Then::Continue}) {
        const char* what = then == HeldPause::Then::Serve ? "Serve" : "Continue";
        MainThreadHandOff handOff;
        std::atomic<bool> served{false};
        HeldPause pause;
        bool ended = false, servedAtTheEnd = false;
        pause.Start(
            150,
            [&] {
                ended          = true;
                servedAtTheEnd = served.load();
            },
            then);
        int ticks = 0;
        LoopTimer timer(10, [&] { ++ticks; });
        timer.Start();
        std::thread worker([&] { handOff.Call([&] { served = true; }); });
        PumpFor(60);
        EXPECT_FALSE(served.load()) << what << ": served during the pause";
        EXPECT_GT(ticks, 0) << what << ": the loop stood still";
        EXPECT_TRUE(HandOffsHeld()) << what;
        ASSERT_TRUE(PumpUntil([&] { return ended && served.load(); }, 5000)) << what;
        EXPECT_EQ(servedAtTheEnd, then == HeldPause::Then::Serve) << what;
        EXPECT_FALSE(HandOffsHeld()) << what;
        timer.Stop();
        worker.join();
    }
}

} // namespace
} // namespace quorvel::test
