// The main thread of a web page, which is its only thread. Nothing is handed over: the exchange cycle
// runs on this thread from a timer and calls its owner directly. A wait gives the page back to the
// browser for its length (through the compiler's stack switching), so the timers, the line and the
// painting go on meanwhile, as the desktop's I/O thread and window go on during its waits; the wait
// ends early once its condition holds after WakeMainThreadWaits.
// The class's fields are the desktop's; this build uses only some of them.
#pragma clang diagnostic ignored "-Wunused-private-field"

#include <emscripten/emscripten.h>

#include <chrono>

#include "platform/event_loop.h"
#include "platform/main_thread.h"

namespace quorvel {
namespace {

// One wait at a time can be suspended: the page refuses what would start a second.
// clang-format off
EM_ASYNC_JS(void, quorvel_wait_ms, (int ms), {
    await new Promise(function(resolve) {
        var timer;
        var end = function() {
            clearTimeout(timer);
            Module.quorvelWake = null;
            resolve();
        };
        timer = setTimeout(end, ms);
        Module.quorvelWake = end;
    });
});

EM_JS(void, quorvel_wake_wait, (), {
    if (Module.quorvelWake) Module.quorvelWake();
});
// clang-format on

int waits = 0; // suspended right now: 0 or 1

void Wait(int ms) {
    ++waits;
    quorvel_wait_ms(ms);
    --waits;
}

} // namespace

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

void AssertMainThread() {}

void ProcessMessages() {
    MainEventLoop().ProcessEvents();
}

void SleepServingHandOffs(int milliseconds, const std::function<bool()>& done) {
    using Clock         = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (done && done()) return;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return;
        Wait(static_cast<int>(left));
    }
}

void WakeMainThreadWaits() {
    quorvel_wake_wait();
}

void SleepMs(int milliseconds) {
    Wait(milliseconds);
}

} // namespace quorvel

// Whether a wait is suspended: the page starts no call that may wait while one is.
extern "C" EMSCRIPTEN_KEEPALIVE int quorvel_waiting() {
    return quorvel::waits;
}
