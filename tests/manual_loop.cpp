/*
 * Posted calls run first, then the callbacks of readable descriptors, then the earliest due timer
 * through FireNext, which moves now_ to its due time. Advance and RunUntil repeat that round up to
 * an end time, while ProcessEvents polls once and fires what is due at now_. Callbacks may post,
 * set or cancel meanwhile, so each is moved out or copied before it is called.
 */
#include "manual_loop.h"

#include <poll.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace quorvel::test {

void ManualEventLoop::ProcessEvents() {
    RunPosted();
    RunReadable();
    while (FireNext(now_)) RunPosted();
}

int ManualEventLoop::WatchReadable(int fd, std::function<void()> ready) {
    watches_.emplace(++lastId_, Watch{fd, std::move(ready)});
    return lastId_;
}

int ManualEventLoop::Add(std::int64_t intervalMs, std::int64_t delayMs, std::function<void()> fired) {
    // A negative delay counts as 0: the timer is due now, not in the past.
    timers_.emplace(++lastId_, Timer{intervalMs, now_ + std::max<std::int64_t>(delayMs, 0), ++order_,
                                     std::move(fired)});
    return lastId_;
}

// A repeating timer of 0 ms would hold the clock still for ever: it repeats every millisecond.
int ManualEventLoop::StartTimer(int intervalMs, std::function<void()> fired) {
    const std::int64_t interval = std::max(intervalMs, 1);
    return Add(interval, interval, std::move(fired));
}

int ManualEventLoop::RunAfter(int delayMs, std::function<void()> fired) {
    return Add(0, delayMs, std::move(fired));
}

void ManualEventLoop::Cancel(int id) {
    // Watches and timers draw their ids from one counter, so an id is in one map at most and the
    // other erase does nothing.
    timers_.erase(id);
    watches_.erase(id);
}

void ManualEventLoop::Post(std::function<void()> call) {
    posted_.push_back(std::move(call));
}

// Calls posted meanwhile run too: they belong to the same moment.
void ManualEventLoop::RunPosted() {
    while (!posted_.empty()) {
        // Off the queue before it runs, so a call that runs the loop itself does not meet itself
        // at the front again.
        std::function<void()> call = std::move(posted_.front());
        posted_.pop_front();
        call();
    }
}

void ManualEventLoop::RunReadable() {
    std::vector<pollfd> fds;
    std::vector<int> ids;
    for (const auto& [id, watch] : watches_) {
        fds.push_back({watch.fd, POLLIN, 0});
        ids.push_back(id);
    }
    if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0) return;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        // Looked up again by id, since an earlier callback in this pass may have cancelled the
        // watch.
        const auto it = watches_.find(ids[i]);
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0 || it == watches_.end()) continue;
        const std::function<void()> ready = it->second.ready; // may cancel its own watch
        ready();
    }
}

bool ManualEventLoop::FireNext(std::int64_t until) {
    const auto next = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
        return std::pair(a.second.due, a.second.order) < std::pair(b.second.due, b.second.order);
    });
    if (next == timers_.end() || next->second.due > until) return false;
    now_                              = std::max(now_, next->second.due);
    const std::function<void()> fired = next->second.fired; // may cancel its own timer
    if (next->second.intervalMs == 0) {
        timers_.erase(next);
    } else {
        // Set again before fired runs, so the callback can cancel it by id and next is not touched
        // afterwards.
        next->second.due += next->second.intervalMs;
        next->second.order = ++order_;
    }
    fired();
    return true;
}

void ManualEventLoop::Advance(std::int64_t ms) {
    const std::int64_t end = now_ + ms;
    do {
        RunPosted();
        RunReadable();
    } while (FireNext(end));
    now_ = end;
    // Runs what the last RunReadable posted, with the clock already at the end.
    RunPosted();
}

bool ManualEventLoop::RunUntil(const std::function<bool()>& done, std::int64_t limitMs) {
    const std::int64_t end = now_ + limitMs;
    for (;;) {
        RunPosted();
        RunReadable();
        if (done()) return true;
        if (!FireNext(end)) break;
    }
    now_ = end;
    RunPosted();
    return done();
}

ManualLoopScope::ManualLoopScope() {
    auto loop = std::make_unique<ManualEventLoop>();
    // Taken before the move, which leaves loop empty.
    loop_     = loop.get();
    InstallMainEventLoop(std::move(loop));
}

ManualLoopScope::~ManualLoopScope() {
    InstallMainEventLoop(nullptr);
}

} // namespace quorvel::test
