// The main thread's event loop, as everything below the windows sees it: a pump, descriptors to
// watch, repeating and one-shot timers, queued calls and its clock. The desktop installs the loop of its
// window system, a page the browser's; a program without one (the command-line tool) runs on the plain
// loop, whose events happen only while the main thread pumps; a test may install a loop whose clock it
// moves itself. The link's operations are driven by these timers and never wait on the thread.
//
// Threads: main thread only, like the loop itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace quorvel {

class EventLoop {
  public:
    virtual ~EventLoop() = default;

    // Runs what is due once: queued calls, watched descriptors that are readable, timers that are due
    // (and, in a window system's loop, its own events). Never waits.
    virtual void ProcessEvents() = 0;
    // ready runs on the main thread whenever fd is readable; it must read what made it so.
    virtual int WatchReadable(int fd, std::function<void()> ready) = 0;
    // fired runs on the main thread every intervalMs until the timer is cancelled.
    virtual int StartTimer(int intervalMs, std::function<void()> fired) = 0;
    // Ends a watch or a timer; an id that is gone (or 0) is ignored. Safe from inside its own call.
    virtual void Cancel(int id) = 0;
    // Runs call once, from the loop, after the current event.
    virtual void Post(std::function<void()> call) = 0;
    // Runs fired once after delayMs, to the millisecond (a coarse timer's slack would stretch the
    // link's waits); cancelled as a timer is.
    virtual int RunAfter(int delayMs, std::function<void()> fired) = 0;
    // The loop's clock in milliseconds: the steady clock, or a test's own.
    virtual std::int64_t NowMs() const;
};

// The loop every pump, watch and timer of the program goes through; the plain one until another is
// installed.
EventLoop& MainEventLoop();
// Once, at the start of main, before any watch or timer exists.
void InstallMainEventLoop(std::unique_ptr<EventLoop> loop);

// A repeating timer on the main loop that ends with its owner.
class LoopTimer {
  public:
    LoopTimer(int intervalMs, std::function<void()> fired);
    ~LoopTimer() { Stop(); }
    LoopTimer(const LoopTimer&)            = delete;
    LoopTimer& operator=(const LoopTimer&) = delete;

    void Start(); // restarts the interval when already running
    void Stop();
    bool Active() const { return id_ != 0; }

  private:
    int intervalMs_;
    std::function<void()> fired_;
    int id_ = 0;
};

// A one-shot call on the main loop that ends with its owner: the step of an operation that waits.
class LoopDelay {
  public:
    LoopDelay() = default;
    ~LoopDelay() { Stop(); }
    LoopDelay(const LoopDelay&)            = delete;
    LoopDelay& operator=(const LoopDelay&) = delete;

    // Replaces a delay that runs.
    void Start(int delayMs, std::function<void()> fired);
    void Stop();
    bool Active() const { return id_ != 0; }

  private:
    int id_ = 0;
};

} // namespace quorvel
