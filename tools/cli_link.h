// quorvel-cli's side of the board session (link/board_session.h, the one the window drives too): a view
// that writes to standard error what the window would show, the stop signals, and the one place the
// tool waits: a command runs the session's operations to their end, one after another, pumping the
// plain main loop meanwhile, as a shell command should. The window's fixed pauses are not the tool's
// (it parks the I/O thread by handshake instead).
//
// Threads: main thread only, like the session; the I/O thread reaches it through the hand-offs that
// every wait here serves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "link/board_session.h"

namespace quorvel::tool {

// SIGINT and SIGTERM end the session's work at the next step; the port is then closed as usual.
void InstallStop();
bool StopWanted();

// What the session shows, as the window words it, kept for standard error.
class CliView final : public LinkView {
  public:
    void ShowPortState(const std::string& portName, PortState state) override;
    void ErrorBeep() override {}
    void ShowMessageBox(const std::string& text) override { portMessage = text; }
    void ShowEepromError() override;

    std::string portState;
    std::string portMessage;
};

// Pumps the main loop until finished() holds or a stop signal came; false for the stop.
bool Await(const std::function<bool()>& finished);

// Opens the port as the window does; on failure writes the window's port state and message to
// standard error, with how to name another port, and returns false.
bool OpenPort(BoardSession& session, const CliView& view, const std::string& portName);

// The session's closing order, to its end.
void ClosePort(BoardSession& session);

// Sends start, stop or back and waits for the answer to the next status poll: false when the board
// did not answer it (or a stop signal came).
bool RunControlAnswered(BoardSession& session, RunControlButton button);
// Waits for the answer to a status poll sent after the one numbered pollsBefore; false when none came
// within the link's silence limit (or a stop signal came).
bool AwaitPollAnswer(BoardSession& session, std::uint32_t pollsBefore);

} // namespace quorvel::tool
