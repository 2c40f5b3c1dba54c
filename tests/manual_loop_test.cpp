// The tests' own main loop: its clock moves only when the test moves it, and then everything due in the
// span happens in order, each at its own time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "manual_loop.h"

namespace quorvel::test {
namespace {

TEST(ManualEventLoop, EverythingDueInTheSpanHappensInOrderAtItsTime) {
    using Log = std::vector<std::string>;
    const struct {
        const char* what;
        std::function<void(ManualEventLoop&, Log&)> set;
        std::int64_t advanceMs;
        Log fired; // "name@ms"
    } rows[] = {
        {"one-shots by their time",
         [](ManualEventLoop& loop, Log& log) {
             loop.RunAfter(30, [&] { log.push_back("a@" + std::to_string(loop.NowMs())); });
             loop.RunAfter(10, [&] { log.push_back("b@" + std::to_string(loop.NowMs())); });
         },
         50, {"b@10", "a@30"}},
        {"due together: in the order they were set",
         [](ManualEventLoop& loop, Log& log) {
             // Both are due at 20, so order decides, 1 before 2. The span ends at 20 too: a timer
             // due exactly at the end still fires.
             loop.RunAfter(20, [&] { log.push_back("a@" + std::to_string(loop.NowMs())); });
             loop.RunAfter(20, [&] { log.push_back("b@" + std::to_string(loop.NowMs())); });
         },
         20, {"a@20", "b@20"}},
        {"a repeating timer once per interval, a late one not yet",
         [](ManualEventLoop& loop, Log& log) {
             loop.StartTimer(20, [&] { log.push_back("t@" + std::to_string(loop.NowMs())); });
             // Due at 71, one past the end of the span; the repeating timer's next turn, at 80, is
             // out of reach too.
             loop.RunAfter(71, [&] { log.push_back("late@" + std::to_string(loop.NowMs())); });
         },
         70, {"t@20", "t@40", "t@60"}},
        {"what a call sets within the span happens within it",
         [](ManualEventLoop& loop, Log& log) {
             loop.RunAfter(10, [&] {
                 log.push_back("a@" + std::to_string(loop.NowMs()));
                 // Set at 10, so due at 10 + 15 = 25. The posted call is logged first because
                 // Advance empties the queue before it looks for the next timer.
                 loop.RunAfter(15, [&] { log.push_back("b@" + std::to_string(loop.NowMs())); });
                 loop.Post([&] { log.push_back("posted@" + std::to_string(loop.NowMs())); });
             });
         },
         40, {"a@10", "posted@10", "b@25"}},
        {"a cancelled timer never fires; one cancelled by its own call fires once",
         [](ManualEventLoop& loop, Log& log) {
             loop.Cancel(loop.RunAfter(5, [&] { log.push_back("cancelled"); }));
             // The id is known only when StartTimer returns, after the lambda has captured. The
             // shared int is filled in then, and the captured pointer keeps it alive after set has
             // returned.
             auto id = std::make_shared<int>(0);
             *id     = loop.StartTimer(10, [&loop, &log, id] {
                 log.push_back("once@" + std::to_string(loop.NowMs()));
                 loop.Cancel(*id);
             });
         },
         50, {"once@10"}},
    };
    for (const auto& row : rows) {
        ManualEventLoop loop;
        Log log;
        row.set(loop, log);
        loop.Advance(row.advanceMs);
        EXPECT_EQ(log, row.fired) << row.what;
        // The clock goes on to the end of the span though the last timer fired earlier: in the
        // first row at 30 of 50.
        EXPECT_EQ(loop.NowMs(), row.advanceMs) << row.what;
    }
}

// RunUntil stops at the event that made its condition hold, or at its limit.
TEST(ManualEventLoop, RunUntilStopsAtTheEventOrItsLimit) {
    for (const std::int64_t eventMs : {30, 200}) {
        ManualEventLoop loop;
        bool event = false;
        // Gives RunUntil events that leave the condition false: at 7, 14, 21 and 28 before the
        // event at 30. With the event at 200 it fires up to 98, then the clock goes to the limit
        // of 100.
        loop.StartTimer(7, [] {});
        loop.RunAfter(static_cast<int>(eventMs), [&] { event = true; });
        const bool held = loop.RunUntil([&] { return event; }, 100);
        EXPECT_EQ(held, eventMs <= 100) << eventMs;
        EXPECT_EQ(loop.NowMs(), std::min<std::int64_t>(eventMs, 100)) << eventMs;
    }
}

} // namespace
} // namespace quorvel::test
