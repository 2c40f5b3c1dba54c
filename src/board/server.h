// Serves a BoardEmulator on a pseudo-terminal, in a thread of its own. The terminal side (the path
// DevicePath names) is what a serial port owner opens; this side reads requests, answers them with
// the emulator's timing faults applied (delay, split, noise), runs the board's program, and records
// every frame in the trace.
//
// The server keeps the terminal side open itself, in raw mode, so the terminal keeps its settings
// between the opens of a port owner and never echoes the board's replies back as requests.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/emulator.h"
#include "board/trace.h"

namespace quorvel {

class BoardServer {
  public:
    // Null when no pseudo-terminal can be made.
    static std::unique_ptr<BoardServer> Start(BoardEmulator& emulator, FrameTrace& trace);
    ~BoardServer(); // Stop()
    BoardServer(const BoardServer&)            = delete;
    BoardServer& operator=(const BoardServer&) = delete;

    const std::string& DevicePath() const { return devicePath_; }
    void Stop();
    // Where the board's clock starts, in milliseconds of the steady clock: the machine's time t is
    // the steady clock's ClockOriginMs() + t.
    std::int64_t ClockOriginMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(start_.time_since_epoch()).count();
    }

  private:
    struct Outgoing {
        std::chrono::steady_clock::time_point due;
        std::vector<std::uint8_t> bytes;
        bool traced; // the second part of a split reply is traced with the first
    };

    BoardServer(BoardEmulator& emulator, FrameTrace& trace, int master, int terminal, std::string path);
    void Run();
    void Queue(std::vector<std::uint8_t> reply);
    void WriteAll(const std::vector<std::uint8_t>& bytes);

    BoardEmulator& emulator_;
    FrameTrace& trace_;
    int master_;
    int terminal_;
    int stopFd_;
    std::string devicePath_;
    std::deque<Outgoing> outgoing_;
    std::atomic<bool> stopped_{false};
    std::chrono::steady_clock::time_point start_;
    int denseWakes_ = 0; // wakes in a row that found the next word due at once
    std::thread thread_;
};

} // namespace quorvel
