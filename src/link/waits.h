// The link's two kinds of wait, as steps of an operation on the main loop: the main thread never waits
// in them, it goes on serving its loop, and the operation goes on from their callback.
//
// A bounded wait counts rounds of a fixed length, ends early once its condition holds after a Poke,
// and gives the rounds it ran; one that ran all its rounds timed out, even if its event came during the
// last one. During a held pause the hand-offs of the I/O thread are not served, so the exchange stalls
// for its length (the wire's timing is the link's), while the window stays live.
//
// Threads: main thread only. A callback runs from the loop, never from within Start or Poke.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/event_loop.h"
#include "platform/main_thread.h"

namespace quorvel {

class BoundedWait {
  public:
    // done(roundsRun); a condition that holds already ends the wait with no round run.
    void Start(int rounds, int stepMs, std::function<bool()> condition, std::function<void(int)> done);
    // The condition may hold now: a round under way ends at once if it does.
    void Poke();
    // Ends the wait as timed out, at once (its callback from the loop).
    void TimeOut();
    bool Active() const { return active; }

  private:
    void NextRound();
    void Finish(int roundsRun);

    LoopDelay round;
    std::function<bool()> condition;
    std::function<void(int)> done;
    int rounds = 0, stepMs = 0, run = 0;
    bool active                 = false;
    std::shared_ptr<char> alive = std::make_shared<char>(); // a posted end finds the wait gone
};

class HeldPause {
  public:
    // What comes after the pause: the hand-offs served first, as after a pause the main thread follows
    // with its messages; or the next step first, the hold kept until it has run, as a pause followed
    // at once by more of the same operation (what that step raises is what the I/O thread then takes).
    enum class Then { Serve, Continue };

    void Start(int ms, std::function<void()> done, Then then = Then::Serve);
    // Ends the pause at once (its callback from the loop).
    void Cut();
    bool Active() const { return hold != nullptr; }

  private:
    void End();

    LoopDelay delay;
    std::shared_ptr<HandOffHold> hold;
    std::function<void()> done;
    Then then                   = Then::Serve;
    std::shared_ptr<char> alive = std::make_shared<char>();
};

// Runs call from the loop after the current event, unless the owner of `alive` is gone by then: an
// operation's next step never runs inside the hand-off or the call that ended its last one.
void Later(const std::shared_ptr<char>& alive, std::function<void()> call);

} // namespace quorvel
