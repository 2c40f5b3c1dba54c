// The main thread's event loop, as everything below the windows sees it: a pump, descriptors to
// watch, repeating timers and queued calls. The desktop installs the loop of its window system; a
// program without one (the command-line tools, the link's tests) runs on the plain loop, whose events
// happen only while the main thread pumps (ProcessMessages and the pumping waits), as all of the
// link's waits do.
//
// Threads: main thread only, like the loop itself.
#pragma once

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

} // namespace quorvel
