#include "platform/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/event_loop.h"

namespace quorvel {
namespace {

int pipeFds[2] = {-1, -1};

struct StopState {
    std::function<void()> duringStartUp;
    std::function<void()> onStop;
    bool pending = false; // a signal came before onStop was known
};

StopState& State() {
    static StopState state;
    return state;
}

void OnSignal(int) {
    const char byte                  = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
}

} // namespace

void InstallStopSignals(std::function<void()> duringStartUp) {
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    State().duringStartUp = std::move(duringStartUp);
    MainEventLoop().WatchReadable(pipeFds[0], [] {
        char buffer[16];
        while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
        }
        StopState& state = State();
        if (state.onStop) {
            state.onStop();
            return;
        }
        // Start-up may be inside a nested loop (a box it shows): closing the window from here would
        // run the closing order in the middle of its construction.
        state.pending = true;
        if (state.duringStartUp) state.duringStartUp();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

void SetStopAction(std::function<void()> onStop) {
    StopState& state = State();
    state.onStop     = std::move(onStop);
    if (!state.pending) return;
    state.pending = false;
    MainEventLoop().Post([] { State().onStop(); });
}

} // namespace quorvel
