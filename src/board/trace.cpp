/*
 * Records frames in a bounded queue and, once AppendToFile has opened one, in a log file as well.
 * Add stamps the time and leaves the storing to AddAt, which takes the mutex itself. Entries
 * returns a copy, so a reader can go through it while new frames arrive.
 */
#include "board/trace.h"

namespace quorvel {

FrameTrace::FrameTrace() : start_(std::chrono::steady_clock::now()) {}

FrameTrace::~FrameTrace() {
    if (file_) std::fclose(file_);
}

bool FrameTrace::AppendToFile(const std::string& path) {
    std::lock_guard guard(lock_);
    if (file_) std::fclose(file_);
    // If this fails, file_ is null and recording goes on in memory alone.
    file_ = std::fopen(path.c_str(), "a");
    return file_ != nullptr;
}

std::string FrameTrace::Format(const TraceEntry& entry) {
    std::string line = std::to_string(entry.ms) + (entry.received ? " RX" : " TX");
    // One space, two hex digits and the terminating zero.
    char hex[4];
    for (const std::uint8_t b : entry.bytes) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        line += hex;
    }
    return line;
}

void FrameTrace::Add(bool received, const std::vector<std::uint8_t>& bytes) {
    AddAt(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
              .count(),
          received, bytes);
}

void FrameTrace::AddAt(std::int64_t ms, bool received, const std::vector<std::uint8_t>& bytes) {
    std::lock_guard guard(lock_);
    // Dropping the oldest before adding keeps the queue within kRecentEntries.
    if (entries_.size() >= kRecentEntries) entries_.pop_front();
    entries_.push_back({ms, received, bytes});
    if (file_) {
        std::fprintf(file_, "%s\n", Format(entries_.back()).c_str());
        std::fflush(file_);
    }
}

std::vector<TraceEntry> FrameTrace::Entries() const {
    std::lock_guard guard(lock_);
    return {entries_.begin(), entries_.end()};
}

void FrameTrace::Clear() {
    std::lock_guard guard(lock_);
    entries_.clear();
}

} // namespace quorvel
