// One transaction of the awaited-reply protocol, as an operation on the main loop: raise the request,
// wait until it is taken, pause (the hand-offs held) where the waits give a pause, wait for a reply with
// its code, clear the awaited code (the polls resume) and report the outcome; the caller judges its
// status. A request not taken by the end stays pending and still goes out once the line works (an erase
// asked for is not lost), but its reply then pauses no poll. A transaction that times out early (the
// window closing) ends every wait left at once, as a time-out.
//
// Threads: main thread only; Poke runs inside the I/O thread's hand-offs.
#pragma once

#include <functional>

#include "link/exchange_scheduler.h"
#include "link/waits.h"

namespace quorvel {

class Transaction {
  public:
    explicit Transaction(ExchangeScheduler& scheduler) : link(scheduler) {}

    void Start(Request request, const Waits& waits, CommandWord word,
               std::function<void(const Outcome&)> done);
    // The scheduler took a request or a reply came: the wait under way may end now.
    void Poke();
    void TimeOut();
    bool Active() const { return active; }

  private:
    void AfterTake(int roundsRun);
    void WaitForReply();
    void AfterReply(int roundsRun);

    ExchangeScheduler& link;
    BoundedWait take, reply;
    HeldPause pause;
    Request request = Request::DirectCommand;
    Waits waits;
    Outcome outcome;
    std::function<void(const Outcome&)> done;
    bool active   = false;
    bool timedOut = false;
};

} // namespace quorvel
