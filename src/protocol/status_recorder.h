// A record of the board's state over time, for the timeline and its files: every status block that
// changes one of the board's signals (kStatusSignals) is kept with its time, in a ring of bounded size,
// so the last minutes can be drawn and listed. Blocks that change nothing are not stored; they only
// move the time up to which the record is known.
//
// Two feeds: the status blocks as they arrive (timed by their arrival), or the board's own record of
// each change at the time its machine made it (the virtual board), which is exact and complete. While
// the exact feed is on, arriving blocks are ignored: they would only add late copies of its changes.
//
// Times are milliseconds of the steady clock (SteadyNowMs), so both feeds share one axis.
//
// Threads: every member may be called from any thread; one lock guards the record (the virtual
// board's thread writes the exact feed while the main thread reads).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <ostream>
#include <vector>

#include "protocol/frame.h"

namespace quorvel {

std::int64_t SteadyNowMs();

struct RecordedChange {
    std::int64_t timeMs = 0;
    BoardStatus status;
    bool exact = false; // the board's own record; only then is the note known (a real board's
                        // status leaves its byte unused)
};

class StatusRecorder {
  public:
    // At the poll rate (20 a second, at most one change each) this keeps 109 minutes; the virtual
    // board's busiest program (a change every word, 1000 a second) still fills two.
    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 17;

    explicit StatusRecorder(std::size_t capacity = kDefaultCapacity);

    // A status block that arrived at timeMs. Ignored while the exact feed is on.
    void RecordPolled(std::int64_t timeMs, const BoardStatus& status);
    // A change as the board itself made it, at the time it made it.
    void RecordExact(std::int64_t timeMs, const BoardStatus& status);
    void SetExactFeed(bool on);
    bool ExactFeed() const;
    void Clear();

    // Grows with every change stored and every block that moved the known time: a view that saw
    // this number has nothing new to draw.
    std::uint64_t Revision() const;
    // The time the record starts from (its axis's zero): the first block recorded since it was made
    // or cleared; -1 while it is empty.
    std::int64_t OriginMs() const;
    // Up to when the board's state is known: the exact feed knows it up to now, the polls up to the
    // last block that arrived.
    std::int64_t KnownUntilMs(std::int64_t nowMs) const;
    std::size_t Size() const;
    std::size_t Capacity() const { return capacity; }
    // The oldest change kept, if any (its time; -1 when empty).
    std::int64_t FirstMs() const;

    // The changes that shape [fromMs, toMs]: the last one at or before fromMs (the state there) and
    // every later one up to toMs, oldest first.
    std::vector<RecordedChange> Between(std::int64_t fromMs, std::int64_t toMs) const;
    std::vector<RecordedChange> All() const;
    // The change in force at timeMs; false when the record starts later (or is empty).
    bool At(std::int64_t timeMs, RecordedChange& change) const;

    // The program's starts: the changes at which the run state turned to running (Старт), as long as
    // the record keeps them. The last at or before timeMs (-1 for none), and those in [fromMs, toMs].
    std::int64_t LastStartMs(std::int64_t timeMs) const;
    std::vector<std::int64_t> StartsBetween(std::int64_t fromMs, std::int64_t toMs) const;

  private:
    void Store(std::int64_t timeMs, const BoardStatus& status, bool exact); // lock held
    const RecordedChange& Logical(std::size_t i) const { return ring[(head + i) % ring.size()]; }
    std::size_t FirstAfter(std::int64_t timeMs) const; // logical index of the first change later than timeMs

    const std::size_t capacity;
    mutable std::mutex lock;
    std::vector<RecordedChange> ring; // grows to capacity, then the oldest is overwritten
    std::deque<std::int64_t> starts;  // oldest first
    std::size_t head        = 0;      // logical index 0 (the oldest) once the ring is full
    std::int64_t originMs   = -1;
    std::int64_t lastPollMs = -1;
    bool exactFeed          = false;
    std::uint64_t revision  = 0;
};

// The record as CSV: a header of "time_ms" and the signals' names, then one row per change: its time
// in milliseconds from the record's origin and every signal in decimal (the note empty where it is
// not known).
void WriteCsv(std::ostream& out, const std::vector<RecordedChange>& changes, std::int64_t originMs);

} // namespace quorvel
