// Serves a BoardEmulator on a line inside the program (platform/line.h) instead of a pseudo-terminal:
// the main loop's timers run its program and send its replies, on the loop's clock, so no thread is
// involved. A page's virtual board is served so; on the desktop the tests' clocked link is, where the
// loop's clock is the test's and every frame's time in the trace is exact. The emulator's timing
// faults (delay, split, noise) apply as on the pseudo-terminal.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "board/emulator.h"
#include "board/trace.h"
#include "platform/event_loop.h"

namespace quorvel {

class LineBoardServer {
  public:
    // Attaches the line lineName; its replies go back on it from the loop, never inside the port's write.
    LineBoardServer(BoardEmulator& emulator, FrameTrace& trace, std::string lineName);
    ~LineBoardServer(); // the line hangs up, and no reply still on its way arrives
    LineBoardServer(const LineBoardServer&)            = delete;
    LineBoardServer& operator=(const LineBoardServer&) = delete;

    const std::string& LineName() const { return lineName_; }
    // The loop's clock when the board started: the machine's time t is the loop's ClockOriginMs() + t,
    // and the trace's times are the machine's.
    std::int64_t ClockOriginMs() const { return originMs_; }

  private:
    std::int64_t Now() const;
    void Received(std::span<const std::uint8_t> bytes);
    void Send(std::vector<std::uint8_t> reply);
    // traced: what the trace records as these bytes go (empty: nothing).
    void SendAfter(int delayMs, std::vector<std::uint8_t> bytes, std::vector<std::uint8_t> traced);

    BoardEmulator& emulator_;
    FrameTrace& trace_;
    std::string lineName_;
    std::int64_t originMs_;
    LoopTimer run_; // only while a program runs: an idle board costs nothing between polls
    std::shared_ptr<char> alive_ = std::make_shared<char>(); // a reply due after the server went is dropped
};

} // namespace quorvel
