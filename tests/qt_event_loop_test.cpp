// Qt's event loop as the main loop: the window's own loop (and a modal dialog's) serves the I/O
// thread's hand-offs and the link's timers with nobody pumping.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <atomic>

#include "platform/event_loop.h"
#include "platform/main_thread.h"
#include "platform/worker_thread.h"

namespace quorvel {
namespace {

TEST(QtEventLoop, ItsOwnLoopServesHandOffsAndTimers) {
    MainThreadHandOff handOff;
    int served = 0;
    std::atomic<bool> go{false};
    WorkerThread worker("quorvel-test", [&] {
        while (!go.load()) SleepMs(1);
        for (int i = 0; i < 5; ++i) handOff.Call([&] { ++served; });
    });

    QEventLoop loop;
    int ticks = 0;
    LoopTimer timer(10, [&] {
        if (++ticks == 3) timer.Stop(); // from inside its own call
    });
    LoopTimer done(5, [&] {
        if (served == 5 && ticks == 3) loop.quit();
    });
    timer.Start();
    done.Start();
    MainEventLoop().Post([&] { go = true; });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    worker.Join();

    EXPECT_EQ(served, 5);
    EXPECT_EQ(ticks, 3);
}

} // namespace
} // namespace quorvel
