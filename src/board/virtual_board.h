// The built-in virtual board: an emulator served on a pseudo-terminal of its own, made on first use
// and kept for the whole run of the program, so it outlives every reopening of the port and the
// port owner itself (the port's settings are written back to a live device).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "board/emulator.h"
#include "board/server.h"
#include "board/trace.h"

namespace quorvel {

// The virtual board's EEPROM, in the program's directory.
inline constexpr const char* kVirtualEepromFile = "virtual_board.eeprom";

class VirtualBoard {
  public:
    explicit VirtualBoard(std::string eepromFile = {}) : emulator(std::move(eepromFile)) {}

    // The device to open as the port; empty when no pseudo-terminal can be made.
    std::string DevicePath() {
        if (!server) server = BoardServer::Start(emulator, trace);
        return server ? server->DevicePath() : std::string();
    }

    // Every change of the board's state, timed on the steady clock (milliseconds since its epoch) by
    // the machine's own clock, not by when anyone saw it: a word's change at the time the word was due.
    // Runs on the board's thread or the one that pressed a button, with the emulator locked. Empty
    // stops it; so does a board not served yet (nothing runs it then).
    void WatchChanges(std::function<void(std::int64_t steadyMs, const BoardStatus& status)> watch) {
        if (!watch || !server) {
            emulator.SetChangeHook({});
            return;
        }
        emulator.SetChangeHook(
            [watch = std::move(watch), origin = server->ClockOriginMs()](
                std::int64_t machineMs, const BoardStatus& status) { watch(origin + machineMs, status); });
    }

    BoardEmulator emulator;
    FrameTrace trace;
    std::unique_ptr<BoardServer> server; // last: stopped before the emulator and trace go
};

} // namespace quorvel
