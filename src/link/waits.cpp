#include "link/waits.h"

#include <utility>

namespace quorvel {

void Later(const std::shared_ptr<char>& alive, std::function<void()> call) {
    MainEventLoop().Post([guard = std::weak_ptr<char>(alive), call = std::move(call)] {
        if (!guard.expired()) call();
    });
}

void BoundedWait::Start(int waitRounds, int waitStepMs, std::function<bool()> holds,
                        std::function<void(int)> finished) {
    round.Stop();
    condition = std::move(holds);
    done      = std::move(finished);
    rounds    = waitRounds;
    stepMs    = waitStepMs;
    run       = 0;
    active    = true;
    if (rounds <= 0 || condition()) return Finish(0);
    NextRound();
}

void BoundedWait::NextRound() {
    round.Start(stepMs, [this] {
        ++run;
        if (run >= rounds || condition())
            Finish(run);
        else
            NextRound();
    });
}

void BoundedWait::Poke() {
    if (!active || !round.Active() || !condition()) return;
    round.Stop();
    Finish(run + 1); // the round under way counts, as a sleep cut short by its event does
}

void BoundedWait::TimeOut() {
    if (!active) return;
    round.Stop();
    Finish(rounds);
}

void BoundedWait::Finish(int roundsRun) {
    active = false;
    Later(alive, [this, roundsRun] {
        if (done) std::exchange(done, nullptr)(roundsRun);
    });
}

void HeldPause::Start(int ms, std::function<void()> finished, Then after) {
    done = std::move(finished);
    then = after;
    hold = std::make_shared<HandOffHold>();
    delay.Start(ms, [this] { End(); });
}

void HeldPause::Cut() {
    if (!hold) return;
    delay.Stop();
    End();
}

void HeldPause::End() {
    // Released here, the hold serves what the I/O thread handed in meanwhile; kept, it goes once the
    // next step has run (a step that holds again keeps the I/O thread waiting on).
    std::shared_ptr<HandOffHold> kept = std::move(hold);
    if (then == Then::Serve) kept.reset();
    Later(alive, [this, kept] {
        if (done) std::exchange(done, nullptr)();
    });
}

} // namespace quorvel
