// The built-in virtual board: an emulator served on a pseudo-terminal of its own, made on first use
// and kept for the whole run of the program, so it outlives every reopening of the port and the
// port owner itself (the port's settings are written back to a live device).
#pragma once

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

    BoardEmulator emulator;
    FrameTrace trace;
    std::unique_ptr<BoardServer> server; // last: stopped before the emulator and trace go
};

} // namespace quorvel
