/*
 * Keeps a bounded, time-ordered history of status blocks and answers queries on it. RecordPolled
 * and RecordExact both go through Store, which drops a block whose signals match the newest entry
 * and otherwise appends it, overwriting the oldest once the ring is full. Queries by time rely on
 * the order Store keeps: they search by halving, in the ring through FirstAfter and in the deque
 * of starts directly. Store, Logical and FirstAfter take no lock themselves and must run with it
 * held.
 */
#include "protocol/status_recorder.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "protocol/status_signals.h"

namespace quorvel {
namespace {

// A real board's status leaves the note's byte unused: whatever it holds is no change of state. A
// change of feed is kept, since the note becomes known or unknown there.
bool SameSignals(const RecordedChange& last, const BoardStatus& status, bool exact) {
    for (const SignalRow& row : kStatusSignals) {
        if (row.signal == Signal::Note && !(exact && last.exact)) continue;
        if (SignalValue(last.status, row) != SignalValue(status, row)) return false;
    }
    return exact == last.exact;
}

bool Running(const BoardStatus& status) {
    return (status.bytes[BoardStatus::kRunState] & BoardStatus::kRunning) != 0;
}

} // namespace

std::int64_t SteadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

StatusRecorder::StatusRecorder(std::size_t ringCapacity) : capacity(std::max<std::size_t>(ringCapacity, 1)) {}

void StatusRecorder::RecordPolled(std::int64_t timeMs, const BoardStatus& status) {
    std::lock_guard guard(lock);
    if (exactFeed) return;
    Store(timeMs, status, false);
    lastPollMs = std::max(lastPollMs, timeMs);
    // Counts even when Store kept nothing, since the known time may have moved; a block that
    // changed a signal raises it by two.
    ++revision;
}

void StatusRecorder::RecordExact(std::int64_t timeMs, const BoardStatus& status) {
    std::lock_guard guard(lock);
    Store(timeMs, status, true);
}

void StatusRecorder::Store(std::int64_t timeMs, const BoardStatus& status, bool exact) {
    if (!ring.empty()) {
        const RecordedChange& last = Logical(ring.size() - 1);
        if (SameSignals(last, status, exact)) return;
        // A change stamped 480 after one at 500 is stored at 500, which keeps the ring and the
        // starts sorted for the searches.
        timeMs = std::max(timeMs, last.timeMs); // the record's times never run backwards
        // This needs an earlier entry to compare with, so a first block that is already running is
        // not counted as a start.
        if (Running(status) && !Running(last.status)) starts.push_back(timeMs);
    }
    if (originMs < 0) originMs = timeMs;
    const RecordedChange change{timeMs, status, exact};
    if (ring.size() < capacity) {
        ring.push_back(change);
    } else {
        // Here head is the oldest slot: the new change takes it and the next slot becomes the
        // oldest, so with four slots head goes 3, 0, 1. Starts earlier than the oldest change kept
        // are then dropped.
        ring[head] = change;
        head       = (head + 1) % ring.size();
        while (!starts.empty() && starts.front() < Logical(0).timeMs) starts.pop_front();
    }
    ++revision;
}

void StatusRecorder::SetExactFeed(bool on) {
    std::lock_guard guard(lock);
    exactFeed = on;
    ++revision;
}

bool StatusRecorder::ExactFeed() const {
    std::lock_guard guard(lock);
    return exactFeed;
}

void StatusRecorder::Clear() {
    std::lock_guard guard(lock);
    ring.clear();
    starts.clear();
    head       = 0;
    originMs   = -1;
    lastPollMs = -1;
    // Goes on growing rather than restarting, so that a view holding an earlier number notices the
    // emptying.
    ++revision;
}

std::uint64_t StatusRecorder::Revision() const {
    std::lock_guard guard(lock);
    return revision;
}

std::int64_t StatusRecorder::OriginMs() const {
    std::lock_guard guard(lock);
    return originMs;
}

std::int64_t StatusRecorder::KnownUntilMs(std::int64_t nowMs) const {
    std::lock_guard guard(lock);
    if (ring.empty()) return -1;
    const std::int64_t last = Logical(ring.size() - 1).timeMs;
    return exactFeed ? std::max(nowMs, last) : std::max(lastPollMs, last);
}

std::size_t StatusRecorder::Size() const {
    std::lock_guard guard(lock);
    return ring.size();
}

std::int64_t StatusRecorder::FirstMs() const {
    std::lock_guard guard(lock);
    return ring.empty() ? -1 : Logical(0).timeMs;
}

// Changes at 100, 200, 200 and 300 give 3 for a time of 200, as equal times are not later. An
// empty ring gives 0 without reaching Logical, whose modulo would be by zero.
std::size_t StatusRecorder::FirstAfter(std::int64_t timeMs) const {
    std::size_t low = 0, high = ring.size();
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (Logical(mid).timeMs <= timeMs)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

std::vector<RecordedChange> StatusRecorder::Between(std::int64_t fromMs, std::int64_t toMs) const {
    std::lock_guard guard(lock);
    std::vector<RecordedChange> changes;
    if (ring.empty() || toMs < fromMs) return changes;
    std::size_t first     = FirstAfter(fromMs);
    const std::size_t end = FirstAfter(toMs);
    // With changes at 100, 200 and 300, the window 150 to 250 finds first at 1 and end at 2;
    // stepping back yields the entries at 100 and 200.
    if (first > 0) --first; // the state in force at fromMs
    changes.reserve(end - first);
    for (std::size_t i = first; i < end; ++i) changes.push_back(Logical(i));
    return changes;
}

std::vector<RecordedChange> StatusRecorder::All() const {
    std::lock_guard guard(lock);
    std::vector<RecordedChange> changes;
    changes.reserve(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) changes.push_back(Logical(i));
    return changes;
}

bool StatusRecorder::At(std::int64_t timeMs, RecordedChange& change) const {
    std::lock_guard guard(lock);
    const std::size_t after = FirstAfter(timeMs);
    if (after == 0) return false;
    change = Logical(after - 1);
    return true;
}

std::int64_t StatusRecorder::LastStartMs(std::int64_t timeMs) const {
    std::lock_guard guard(lock);
    const auto after = std::upper_bound(starts.begin(), starts.end(), timeMs);
    return after == starts.begin() ? -1 : *std::prev(after);
}

std::vector<std::int64_t> StatusRecorder::StartsBetween(std::int64_t fromMs, std::int64_t toMs) const {
    std::lock_guard guard(lock);
    const auto from = std::lower_bound(starts.begin(), starts.end(), fromMs);
    const auto to   = std::upper_bound(starts.begin(), starts.end(), toMs);
    // A reversed range can put from past to, and then the result is empty.
    return from < to ? std::vector<std::int64_t>(from, to) : std::vector<std::int64_t>{};
}

void WriteCsv(std::ostream& out, const std::vector<RecordedChange>& changes, std::int64_t originMs) {
    out << "time_ms";
    for (const SignalRow& row : kStatusSignals) out << ',' << row.name;
    out << '\n';
    for (const RecordedChange& change : changes) {
        out << change.timeMs - originMs;
        for (const SignalRow& row : kStatusSignals) {
            out << ',';
            // The comma is already written, so an unknown note leaves an empty field and the row
            // keeps as many columns as the header.
            if (row.signal != Signal::Note || change.exact) out << SignalValue(change.status, row);
        }
        out << '\n';
    }
}

} // namespace quorvel
