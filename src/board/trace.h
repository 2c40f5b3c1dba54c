// The frame trace of the board: time, direction and bytes of every frame, kept in memory and
// optionally appended to a file as "<ms since start> RX|TX <hex bytes>". Thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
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
    FrameTrace();
    ~FrameTrace();
    bool AppendToFile(const std::string& path); // false when it cannot be opened

    void Add(bool received, const std::vector<std::uint8_t>& bytes);
    std::vector<TraceEntry> Entries() const;
    void Clear();

    static std::string Format(const TraceEntry& entry);

  private:
    mutable std::mutex lock_;
    std::chrono::steady_clock::time_point start_;
    std::vector<TraceEntry> entries_;
    std::FILE* file_ = nullptr;
};

} // namespace quorvel
