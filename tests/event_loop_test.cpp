// The plain main loop: what a program without a window system runs on, with its events happening in
// the pumps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/main_thread.h"
#include "platform/worker_thread.h"

namespace quorvel {
namespace {

// Pumps as the link's waits do, for about the given time.
void Pump(int milliseconds) {
    PumpingWait(milliseconds / 5, 5, [] { return false; });
}

TEST(PlainEventLoop, TimersFireFromThePumpsAtTheirIntervalUntilStopped) {
    int fired = 0;
    LoopTimer timer(20, [&] { ++fired; });
    timer.Start();
    EXPECT_EQ(fired, 0) << "a timer waits its interval first";
    const auto begin = std::chrono::steady_clock::now();
    Pump(110);
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    // Pumps may run long on a busy machine: at least one firing, and never two in one interval.
    EXPECT_GE(fired, 1);
    EXPECT_LE(fired, elapsed / std::chrono::milliseconds(20));
    timer.Stop();
    const int atStop = fired;
    Pump(60);
    EXPECT_EQ(fired, atStop);
    EXPECT_FALSE(timer.Active());
}

TEST(PlainEventLoop, ALatePumpFiresATimerOnceNotOncePerIntervalMissed) {
    int fired = 0;
    LoopTimer timer(10, [&] { ++fired; });
    timer.Start();
    SleepMs(60); // six intervals without a pump
    ProcessMessages();
    ProcessMessages();
    EXPECT_EQ(fired, 1);
}

TEST(PlainEventLoop, CallsMayCancelThemselvesAndOthers) {
    EventLoop& loop = MainEventLoop();
    std::vector<std::string> ran;
    int first = 0, second = 0;
    first  = loop.StartTimer(0, [&] {
        ran.push_back("first");
        loop.Cancel(first);
        loop.Cancel(second);
    });
    second = loop.StartTimer(0, [&] { ran.push_back("second"); });
    loop.Cancel(12345); // unknown: ignored
    SleepMs(1);
    for (int i = 0; i < 3; ++i) ProcessMessages();
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
}

TEST(PlainEventLoop, WatchedDescriptorsAndPostedCallsRunInThePump) {
    EventLoop& loop = MainEventLoop();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string seen;
    const int watch = loop.WatchReadable(fds[0], [&] {
        char c = 0;
        if (::read(fds[0], &c, 1) == 1) seen += c;
    });
    ProcessMessages();
    EXPECT_EQ(seen, "") << "nothing to read yet";
    ASSERT_EQ(::write(fds[1], "a", 1), 1);
    ProcessMessages();
    EXPECT_EQ(seen, "a");

    // A call posted from a posted call waits for the next round.
    loop.Post([&] {
        seen += 'p';
        loop.Post([&] { seen += 'q'; });
    });
    ProcessMessages();
    EXPECT_EQ(seen, "ap");
    ProcessMessages();
    EXPECT_EQ(seen, "apq");

    loop.Cancel(watch);
    ASSERT_EQ(::write(fds[1], "b", 1), 1);
    ProcessMessages();
    EXPECT_EQ(seen, "apq");
    ::close(fds[0]);
    ::close(fds[1]);
}

// The I/O thread's waits end as soon as its stop is asked for, however much of them is left.
TEST(WorkerThread, AStopEndsTheBodysSleepAtOnce) {
    std::atomic<WorkerThread*> self{nullptr};
    std::atomic<int> slept{-1};
    WorkerThread worker("quorvel-test", [&] {
        while (!self.load()) SleepMs(1);
        slept = self.load()->SleepUnlessStopped(60000) ? 1 : 0;
    });
    self = &worker;
    SleepMs(20);
    worker.RequestStop();
    worker.Join(); // a test time-out if the sleep ran on
    EXPECT_EQ(slept, 0);
    EXPECT_TRUE(worker.Stopping());
}

} // namespace
} // namespace quorvel
