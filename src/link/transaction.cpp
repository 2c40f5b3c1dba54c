/*
 * Chains the stages of a transaction by callback, each passing on how many rounds its wait ran.
 * Every path ends in AfterReply, with or without a reply, and timedOut carries an early end over
 * to stages not yet begun.
 */
#include "link/transaction.h"

#include <utility>

namespace quorvel {

void Transaction::Start(Request raised, const Waits& transactionWaits, CommandWord word,
                        std::function<void(const Outcome&)> finished) {
    AssertMainThread();
    request  = raised;
    waits    = transactionWaits;
    done     = std::move(finished);
    outcome  = {};
    active   = true;
    timedOut = false;
    link.Raise(request, word);
    take.Start(
        waits.takeRounds, waits.takeStepMs, [this] { return !link.Pending(request); },
        [this](int roundsRun) { AfterTake(roundsRun); });
    if (timedOut) take.TimeOut();
}

void Transaction::AfterTake(int roundsRun) {
    outcome.takeRoundsRun = roundsRun;
    if (waits.pauseMs > 0 && !timedOut)
        pause.Start(waits.pauseMs, [this] { WaitForReply(); });
    else
        WaitForReply();
}

void Transaction::WaitForReply() {
    reply.Start(
        waits.replyRounds, waits.replyStepMs,
        [this] { return link.LastReplyCode() == link.AwaitedReplyCode(); },
        [this](int roundsRun) { AfterReply(roundsRun); });
    if (timedOut) reply.TimeOut();
}

void Transaction::AfterReply(int roundsRun) {
    outcome.replyRoundsRun = roundsRun;
    // A wait that used up its rounds counts as failed: of 10 take rounds, 3 run means taken, 10
    // run means not taken.
    outcome.taken          = outcome.takeRoundsRun < waits.takeRounds;
    outcome.replied        = outcome.replyRoundsRun < waits.replyRounds;
    outcome.status         = link.LastReplyStatus();
    link.EndTransaction(request);
    active = false;
    // Emptying done before the call lets the callback start the next transaction on this object
    // without losing its new callback.
    if (done) std::exchange(done, nullptr)(outcome);
}

void Transaction::Poke() {
    take.Poke();
    reply.Poke();
}

void Transaction::TimeOut() {
    if (!active) return;
    timedOut = true;
    take.TimeOut();
    pause.Cut();
    reply.TimeOut();
}

} // namespace quorvel
