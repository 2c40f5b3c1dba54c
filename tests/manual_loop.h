// A main loop whose clock the test moves: nothing happens until the test advances the time, and then
// everything due happens in order, each at its own time, however long the span. The link's waits
// (a 1.2 s opening, a 2 s reading pause) run in microseconds, and a fault in their timing repeats
// exactly. Installed as the main loop for the life of a ManualLoopScope.
//
// Threads: main thread only; a test on this loop has no other.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>

#include "platform/event_loop.h"

namespace quorvel::test {

class ManualEventLoop final : public EventLoop {
  public:
    // What is due now (posted calls, readable descriptors, timers due): the clock stands still.
    void ProcessEvents() override;
    int WatchReadable(int fd, std::function<void()> ready) override;
    int StartTimer(int intervalMs, std::function<void()> fired) override;
    void Cancel(int id) override;
    void Post(std::function<void()> call) override;
    int RunAfter(int delayMs, std::function<void()> fired) override;
    std::int64_t NowMs() const override { return now_; }

    // Moves the clock ms on: every timer due within the span fires at its own time, in the order of its
    // time (timers due together in the order they were set), with what each posts and sets meanwhile.
    void Advance(std::int64_t ms);
    // Moves the clock from one due timer to the next until done() holds (asked after every event) or
    // limitMs have passed; false when it still does not hold.
    bool RunUntil(const std::function<bool()>& done, std::int64_t limitMs);

  private:
    struct Timer {
        std::int64_t intervalMs; // 0: once
        std::int64_t due;
        std::uint64_t order; // set (or set again) later fires later among timers due together
        std::function<void()> fired;
    };
    struct Watch {
        int fd;
        std::function<void()> ready;
    };

    void RunPosted();
    void RunReadable();
    bool FireNext(std::int64_t until); // the earliest timer due by then; false when none is
    int Add(std::int64_t intervalMs, std::int64_t delayMs, std::function<void()> fired);

    std::int64_t now_    = 0;
    int lastId_          = 0;
    std::uint64_t order_ = 0;
    std::map<int, Timer> timers_;
    std::map<int, Watch> watches_;
    std::deque<std::function<void()>> posted_;
};

// The manual loop is the main loop while this lives: the first member of a fixture, so every timer of
// what follows is set on it and gone before it.
class ManualLoopScope {
  public:
    ManualLoopScope();
    ~ManualLoopScope();
    ManualLoopScope(const ManualLoopScope&)            = delete;
    ManualLoopScope& operator=(const ManualLoopScope&) = delete;

    ManualEventLoop& operator*() const { return *loop_; }
    ManualEventLoop* operator->() const { return loop_; }

  private:
    ManualEventLoop* loop_;
};

} // namespace quorvel::test
