#include "platform/main_thread.h"

#include "platform/event_loop.h"

#include <linux/futex.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {
namespace {

// Set during static initialisation, which runs on the main thread before main().
const std::thread::id kMainThread = std::this_thread::get_id();

// Live hand-offs; touched on the main thread only.
std::vector<MainThreadHandOff*>& Registry() {
    static std::vector<MainThreadHandOff*> handOffs;
    return handOffs;
}

// Tells a main thread that sleeps in SleepServingHandOffs that a call was queued.
struct WorkSignal {
    std::mutex lock;
    std::condition_variable arrived;
    std::uint64_t generation = 0;
};
WorkSignal& Work() {
    static WorkSignal signal;
    return signal;
}

// The worker's sleep on the slot's state: until it is not `expected` (or a spurious wake).
void FutexWait(std::atomic<int>& word, int expected) {
    static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
    ::syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<int>& word) {
    ::syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void ServeAll() {
    // A hand-off's call may end the life of another hand-off; iterate over a copy.
    const std::vector<MainThreadHandOff*> handOffs = Registry();
    for (MainThreadHandOff* handOff : handOffs) handOff->Serve();
}

int holds = 0; // HandOffHold's now alive; main thread only

struct HoldListeners {
    int lastId = 0;
    std::vector<std::pair<int, std::function<void()>>> listeners;
};
HoldListeners& Listeners() {
    static HoldListeners all;
    return all;
}

} // namespace

MainThreadHandOff::MainThreadHandOff() : wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wakeFd_ >= 0) watch_ = MainEventLoop().WatchReadable(wakeFd_, [this] { Serve(); });
    Registry().push_back(this);
}

MainThreadHandOff::~MainThreadHandOff() {
    Cancel();
    auto& registry = Registry();
    registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
    MainEventLoop().Cancel(watch_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void WakeMainThreadWaits() {
    WorkSignal& work = Work();
    {
        std::lock_guard guard(work.lock);
        ++work.generation;
    }
    work.arrived.notify_all();
}

bool MainThreadHandOff::Call(const std::function<void()>& fn) {
    {
        std::lock_guard guard(lock_);
        if (cancelled_) return false;
        call_ = &fn;
        state_.store(kQueued, std::memory_order_release);
    }
    WakeMainThreadWaits();
    if (wakeFd_ >= 0) {
        const std::uint64_t one          = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
    for (;;) {
        // The count goes up before the state is read again, and the main thread reads the count after
        // it changed the state (both in one total order): either this sees the new state, or the main
        // thread sees a sleeper to wake. The kernel compares the state once more before it sleeps.
        sleeping_.fetch_add(1);
        const int state = state_.load();
        if (state != kQueued && state != kRunning) {
            sleeping_.fetch_sub(1);
            return state == kDone;
        }
        FutexWait(state_, state);
        sleeping_.fetch_sub(1);
    }
}

void MainThreadHandOff::Serve() {
    if (wakeFd_ >= 0) {
        std::uint64_t count              = 0;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
    }
    // Held: the call stays queued; the last hold to go serves it.
    if (holds > 0) return;
    const std::function<void()>* fn = nullptr;
    {
        std::lock_guard guard(lock_);
        if (state_.load(std::memory_order_relaxed) != kQueued) return;
        fn = call_;
        state_.store(kRunning, std::memory_order_relaxed);
    }
    (*fn)();
    // The slot outlives the worker's wait, so waking it after the store touches nothing gone.
    state_.store(kDone);
    if (sleeping_.load() != 0) FutexWake(state_);
}

void MainThreadHandOff::Cancel() {
    {
        std::lock_guard guard(lock_);
        cancelled_ = true;
        if (state_.load(std::memory_order_relaxed) != kQueued) return;
        state_.store(kCancelled);
    }
    if (sleeping_.load() != 0) FutexWake(state_);
}

HandOffHold::HandOffHold() {
    AssertMainThread();
    ++holds;
}

HandOffHold::~HandOffHold() {
    if (--holds > 0) return;
    ServeAll();
    // A listener may remove itself: iterate over a copy.
    const auto listeners = Listeners().listeners;
    for (const auto& [id, released] : listeners) released();
}

bool HandOffsHeld() {
    return holds > 0;
}

int OnHandOffsReleased(std::function<void()> released) {
    HoldListeners& all = Listeners();
    all.listeners.emplace_back(++all.lastId, std::move(released));
    return all.lastId;
}

void RemoveHoldListener(int id) {
    auto& listeners = Listeners().listeners;
    std::erase_if(listeners, [id](const auto& l) { return l.first == id; });
}

void AssertMainThread() {
#ifndef NDEBUG
    if (std::this_thread::get_id() == kMainThread) return;
    std::fputs("quorvel: a main-thread call ran on another thread\n", stderr);
    std::abort();
#endif
}

void ProcessMessages() {
    AssertMainThread();
    ServeAll();
    MainEventLoop().ProcessEvents();
}

void SleepServingHandOffs(int milliseconds, const std::function<bool()>& done) {
    AssertMainThread();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    WorkSignal& work    = Work();
    std::unique_lock guard(work.lock);
    std::uint64_t seen = work.generation;
    for (;;) {
        guard.unlock();
        ServeAll();
        if (done && done()) return;
        guard.lock();
        if (!work.arrived.wait_until(guard, deadline, [&] { return work.generation != seen; })) return;
        seen = work.generation;
    }
}

void SleepMs(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace quorvel
