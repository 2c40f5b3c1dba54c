// The frame trace of the board: time, direction and bytes of every frame, optionally appended to a
// file as "<ms since start> RX|TX <hex bytes>" as it happens. Only the most recent frames stay in
// memory, so a board that runs for days, or a peer that polls as fast as it can, costs no more memory
// than one that just started. Thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace quorvel {

struct TraceEntry {
    std::int64_t ms;
    bool received; // RX: a request received; TX: a reply sent
    std::vector<std::uint8_t> bytes;
    std::uint8_t Code() const { return bytes.size() > 3 ? bytes[3] : 0; }
};

class FrameTrace {
  public:
    // Recent frames kept in memory: over a minute of polling at the link's pace (a few kilobytes a
    // frame at most), so a test that looks back at its own exchange still finds it.
    static constexpr std::size_t kRecentEntries = 4096;

    FrameTrace();
    ~FrameTrace();
    bool AppendToFile(const std::string& path); // false when it cannot be opened

    void Add(bool received, const std::vector<std::uint8_t>& bytes); // timed since the trace began
    // Timed by the caller's clock (a board served on the main loop's: the loop's time since it started).
    void AddAt(std::int64_t ms, bool received, const std::vector<std::uint8_t>& bytes);
    // The most recent frames (at most kRecentEntries), oldest first.
    std::vector<TraceEntry> Entries() const;
    void Clear();

    static std::string Format(const TraceEntry& entry);

  private:
    mutable std::mutex lock_;
    std::chrono::steady_clock::time_point start_;
    std::deque<TraceEntry> entries_;
    std::FILE* file_ = nullptr;
};

} // namespace quorvel
