// A thread of the program's own, with a stop that ends every wait it makes on the stop's descriptor.
//
// Threads: construct, RequestStop, Join and destroy on the owning thread; the body runs on the new
// thread and may ask Stopping, StopFd and SleepUnlessStopped.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace quorvel {

class WorkerThread {
  public:
    // Starts body at once on a thread named name (at most 15 characters).
    WorkerThread(const char* name, std::function<void()> body);
    ~WorkerThread(); // RequestStop, Join
    WorkerThread(const WorkerThread&)            = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void RequestStop();
    void Join();

    bool Stopping() const { return stopping_.load(); }
    // Readable once a stop was requested: poll it beside what the body waits on.
    int StopFd() const { return stopFd_; }
    // Sleeps the whole time unless a stop comes first (a signal does not cut it short); false then.
    bool SleepUnlessStopped(int milliseconds) const;

  private:
    std::atomic<bool> stopping_{false};
    int stopFd_ = -1;
    std::thread thread_; // last: starts once the stop exists
};

} // namespace quorvel
