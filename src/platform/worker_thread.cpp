/*
 * Runs a given function on a named thread and pairs an atomic flag with an eventfd to stop it.
 * RequestStop raises both, so the body can test the flag or poll the descriptor, which nothing
 * here reads, so it stays readable. The destructor closes it only after the join.
 */
#include "platform/worker_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/priority.h"

namespace quorvel {

WorkerThread::WorkerThread(const char* name, std::function<void()> body)
    : stopFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      thread_([threadName = std::string(name), body = std::move(body)] {
          NameCurrentThread(threadName.c_str());
          body();
      }) {}

WorkerThread::~WorkerThread() {
    RequestStop();
    Join();
    if (stopFd_ >= 0) ::close(stopFd_);
}

void WorkerThread::RequestStop() {
    stopping_.store(true);
    const std::uint64_t one          = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
}

void WorkerThread::Join() {
    if (thread_.joinable()) thread_.join();
}

bool WorkerThread::SleepUnlessStopped(int milliseconds) const {
    using Clock = std::chrono::steady_clock;
    pollfd stop{stopFd_, POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (auto now = Clock::now(); now < deadline && !Stopping(); now = Clock::now()) {
        // Rounded up, since a remainder of 0.4 ms cut to 0 would make poll return at once and spin
        // until the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        ::poll(&stop, 1, static_cast<int>(left.count()));
    }
    return !Stopping();
}

} // namespace quorvel
