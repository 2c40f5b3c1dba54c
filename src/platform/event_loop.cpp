#include "platform/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <vector>

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;

// Events happen only when the main thread pumps: a program on this loop pumps in each of its waits.
class PlainEventLoop final : public EventLoop {
  public:
    void ProcessEvents() override {
        RunPosted();
        RunReadable();
        RunDueTimers();
    }

    int WatchReadable(int fd, std::function<void()> ready) override {
        const int id = ++lastId_;
        watches_.emplace(id, Watch{fd, std::move(ready)});
        return id;
    }

    int StartTimer(int intervalMs, std::function<void()> fired) override {
        const int id        = ++lastId_;
        const auto interval = std::chrono::milliseconds(std::max(intervalMs, 0));
        timers_.emplace(id, Timer{interval, Clock::now() + interval, std::move(fired)});
        return id;
    }

    void Cancel(int id) override {
        watches_.erase(id);
        timers_.erase(id);
    }

    void Post(std::function<void()> call) override { posted_.push_back(std::move(call)); }

    int RunAfter(int delayMs, std::function<void()> fired) override {
        const int id = ++lastId_;
        // A one-shot timer cancels itself before it runs.
        timers_.emplace(id, Timer{Clock::duration::zero(),
                                  Clock::now() + std::chrono::milliseconds(std::max(delayMs, 0)),
                                  [this, id, fired = std::move(fired)] {
                                      Cancel(id);
                                      fired();
                                  }});
        return id;
    }

  private:
    struct Watch {
        int fd;
        std::function<void()> ready;
    };
    struct Timer {
        Clock::duration interval;
        Clock::time_point due;
        std::function<void()> fired;
    };

    void RunPosted() {
        // Calls posted by these calls wait for the next round, as in any event loop.
        std::deque<std::function<void()>> calls;
        calls.swap(posted_);
        for (auto& call : calls) call();
    }

    // A call may cancel or add watches and timers: each is looked up again before it runs.
    void RunReadable() {
        if (watches_.empty()) return;
        std::vector<pollfd> fds;
        std::vector<int> ids;
        for (const auto& [id, watch] : watches_) {
            fds.push_back({watch.fd, POLLIN, 0});
            ids.push_back(id);
        }
        if (::poll(fds.data(), fds.size(), 0) <= 0) return;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const auto it = watches_.find(ids[i]);
            if (it == watches_.end()) continue;
            const std::function<void()> ready = it->second.ready; // may cancel its own watch
            ready();
        }
    }

    void RunDueTimers() {
        const auto now = Clock::now();
        std::vector<int> due;
        for (const auto& [id, timer] : timers_)
            if (timer.due <= now) due.push_back(id);
        for (const int id : due) {
            const auto it = timers_.find(id);
            if (it == timers_.end()) continue;
            // A loop that pumped late fires once, not once for every interval missed.
            Timer& timer = it->second;
            timer.due += timer.interval;
            if (timer.due <= now) timer.due = now + timer.interval;
            const std::function<void()> fired = timer.fired; // a one-shot cancels (frees) itself
            fired();
        }
    }

    int lastId_ = 0;
    std::map<int, Watch> watches_;
    std::map<int, Timer> timers_;
    std::deque<std::function<void()>> posted_;
};

std::unique_ptr<EventLoop>& Installed() {
    static std::unique_ptr<EventLoop> loop = std::make_unique<PlainEventLoop>();
    return loop;
}

} // namespace

std::int64_t EventLoop::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

EventLoop& MainEventLoop() {
    return *Installed();
}

void InstallMainEventLoop(std::unique_ptr<EventLoop> loop) {
    Installed() = loop ? std::move(loop) : std::make_unique<PlainEventLoop>();
}

LoopTimer::LoopTimer(int intervalMs, std::function<void()> fired)
    : intervalMs_(intervalMs), fired_(std::move(fired)) {}

void LoopTimer::Start() {
    Stop();
    id_ = MainEventLoop().StartTimer(intervalMs_, [this] { fired_(); });
}

void LoopTimer::Stop() {
    if (id_ != 0) MainEventLoop().Cancel(id_);
    id_ = 0;
}

void LoopDelay::Start(int delayMs, std::function<void()> fired) {
    Stop();
    id_ = MainEventLoop().RunAfter(delayMs, [this, fired = std::move(fired)] {
        id_ = 0; // done before the call, which may start the delay again
        fired();
    });
}

void LoopDelay::Stop() {
    if (id_ != 0) MainEventLoop().Cancel(id_);
    id_ = 0;
}

} // namespace quorvel
