// quorvel-cli's link to the board: the same scheduler and port owner the window holds, with a view
// that writes to standard error what the window would show. The built-in virtual board, when the port
// is VIRTUAL, lives as long as the session.
//
// Threads: main thread only, like the window's link; the I/O thread reaches it through the hand-offs
// that every wait here serves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "board/virtual_board.h"
#include "language/program_check.h"
#include "link/exchange_scheduler.h"
#include "link/port_owner.h"

namespace quorvel::tool {

// SIGINT and SIGTERM end the session's work at the next step; the port is then closed as usual.
void InstallStop();
bool StopWanted();

class BoardSession final : public LinkView {
  public:
    // programDirectory: where the virtual board keeps its EEPROM.
    explicit BoardSession(std::string programDirectory);
    ~BoardSession(); // stops the I/O thread, writes the port's settings back and closes it
    BoardSession(const BoardSession&)            = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    // Opens the port as the window does; on failure writes the window's port state and message to
    // standard error and returns false.
    bool Open(const std::string& portName);

    ExchangeScheduler& Link() { return link; }
    CheckedProgram& Program() { return program; }

    // Sends start, stop or back and waits for the answer to the next status poll: false when the board
    // did not answer it (or a stop signal came).
    bool RunControl(RunControlButton button);
    // Waits for the answer to a status poll sent after the one numbered pollsBefore; false when none
    // came within the link's silence limit (or a stop signal came).
    bool AwaitPollAnswer(std::uint32_t pollsBefore);

    // LinkView
    void ShowPortState(const std::string& portName, PortState state) override;
    void ErrorBeep() override {}
    void ShowMessageBox(const std::string& text) override { portMessage = text; }
    void ShowEepromError() override;
    RunControlButton RunControlDown() const override { return down; }

  private:
    std::string programDirectory;
    std::string portState;
    std::string portMessage;
    RunControlButton down = RunControlButton::Back;
    CheckedProgram program;
    ExchangeScheduler link{*this, program};
    std::unique_ptr<VirtualBoard> virtualBoard; // outlives the port owner
    std::unique_ptr<TKXCOM> kxcom;
};

} // namespace quorvel::tool
