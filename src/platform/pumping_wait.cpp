// The bounded wait of the main thread, the same over every main loop: each round sleeps serving the
// hand-offs, then lets the loop process its events.
#include "platform/main_thread.h"

namespace quorvel {

int PumpingWait(int rounds, int sleepMs, const std::function<bool()>& done) {
    AssertMainThread();
    int round = 0;
    for (; round < rounds && !done(); ++round) {
        SleepServingHandOffs(sleepMs, done);
        ProcessMessages();
    }
    return round;
}

} // namespace quorvel
