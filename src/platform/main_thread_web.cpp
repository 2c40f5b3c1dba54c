// The main thread of a web page, which is its only thread. Nothing is handed over: the exchange cycle
// runs on this thread from a timer and calls its owner directly; a hold of the hand-offs makes that
// timer skip its cycle, caught up when the hold goes. Nothing here ever waits: the page gives every
// wait to the browser's timers.
// The class's fields are the desktop's; this build uses only some of them.
#pragma clang diagnostic ignored "-Wunused-private-field"

#include <utility>
#include <vector>

#include "platform/event_loop.h"
#include "platform/main_thread.h"

namespace quorvel {

MainThreadHandOff::MainThreadHandOff()  = default;
MainThreadHandOff::~MainThreadHandOff() = default;

bool MainThreadHandOff::Call(const std::function<void()>& fn) {
    if (cancelled_) return false;
    fn();
    return true;
}

void MainThreadHandOff::Serve() {}

void MainThreadHandOff::Cancel() {
    cancelled_ = true;
}

namespace {
int holds = 0;
struct HoldListeners {
    int lastId = 0;
    std::vector<std::pair<int, std::function<void()>>> listeners;
} holdListeners;
} // namespace

HandOffHold::HandOffHold() {
    ++holds;
}

HandOffHold::~HandOffHold() {
    if (--holds > 0) return;
    const auto listeners = holdListeners.listeners; // a listener may remove itself
    for (const auto& [id, released] : listeners) released();
}

bool HandOffsHeld() {
    return holds > 0;
}

int OnHandOffsReleased(std::function<void()> released) {
    holdListeners.listeners.emplace_back(++holdListeners.lastId, std::move(released));
    return holdListeners.lastId;
}

void RemoveHoldListener(int id) {
    std::erase_if(holdListeners.listeners, [id](const auto& l) { return l.first == id; });
}

void AssertMainThread() {}

void ProcessMessages() {
    MainEventLoop().ProcessEvents();
}

} // namespace quorvel
