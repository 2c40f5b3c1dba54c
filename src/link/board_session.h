// BoardSession: one session with the board, the same for the window, quorvel-cli and the tests. It owns
// the port owner (and through it the I/O thread), the exchange scheduler with the request and reply
// state, the built-in virtual board (made the first time the port is VIRTUAL, then kept for the run),
// and the record of the board's state over time. It opens the port, tries a port that went away
// again, raises run control for the button asked, and closes everything in one order.
//
// What the session shows goes to its LinkView; the front end words it.
//
// Threads: main thread only. The I/O thread reaches the session through its hand-offs, which the main
// thread serves in its event loop and in every pumping wait. The retries run from the main event loop's
// timer, so no window system is needed: a program without one pumps them in its waits.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/virtual_board.h"
#include "language/program_check.h"
#include "link/exchange_scheduler.h"
#include "link/port_owner.h"
#include "platform/event_loop.h"
#include "protocol/status_recorder.h"

namespace quorvel {

// Where the opening of a port stands; the view words it.
enum class PortState { Opening, Open, Failed };

// How the session reaches its front end (main thread). Texts are UTF-8.
class LinkView {
  public:
    virtual void ShowPortState(const std::string& portName, PortState state) = 0;
    virtual void ErrorBeep()                                                 = 0;
    virtual void ShowMessageBox(const std::string& text)                     = 0;
    virtual void ShowEepromError() = 0; // "ERROR EEPROM" in the message field, colour unchanged
    // Whether a quiet reopening of a port that went away may run now (one that pumps messages must not
    // run inside a handler that waits).
    virtual bool MayRetryPort() const { return true; }
    // The port that went away is open again; the exchange resumes next with the board sent back to its
    // initial state, as after the start.
    virtual void PortReopened() {}
    // A quiet reopening has run (reopened: with success).
    virtual void PortRetryEnded(bool /*reopened*/) {}

  protected:
    ~LinkView() = default;
};

struct SessionOptions {
    // Where the virtual board keeps its EEPROM ("ППЗУ = записать"); empty: in memory (a page has no
    // folder of its own).
    std::string programDirectory;
    // The window serves its events through the closing order's waits (3 × 50 ms before and after the
    // exchange goes off); a command-line tool has nothing to serve and does not wait them.
    bool closingWaits = true;
};

class BoardSession final : private LinkClient {
  public:
    static constexpr std::int32_t kPortBaud = 57600;
    static constexpr int kRetryIntervalMs   = 1000;

    // program: the checked image an upload sends; it must outlive the session.
    BoardSession(LinkView& view, const CheckedProgram& program, SessionOptions options);
    ~BoardSession(); // Close()
    BoardSession(const BoardSession&)            = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    // Makes the port owner with its idle I/O thread (about 400 ms). Once; OpenPort does it if needed.
    void Start();
    bool Started() const { return kxcom != nullptr; }
    // (Re)opens the port at 57600 baud and shows the outcome. Ends the retries of a lost port.
    void OpenPort(const std::string& portName);
    bool PortOpening() const { return opening; } // an opening runs (it pumps messages)
    bool PortOpen() const { return kxcom && kxcom->IsOpen(); }
    bool RetryingPort() const { return !lostPort.empty(); }
    const std::string& PortName() const { return currentPort; } // of the last opening
    // The port is VIRTUAL and open: the built-in board answers.
    bool OnVirtualBoard() const;
    // The exchange on or off, as the port owner does it (about 100 ms).
    void SetExchangeEnabled(bool on);
    // The closing order: the exchange off, the port owner gone (its thread stopped, the port's settings
    // written back, the port closed). Nothing of the link is used afterwards; the virtual board stays.
    void Close();

    // Run control: the board's program started, stopped or sent back to its initial state. A request
    // not yet taken is replaced by the newer button.
    void RunControl(RunControlButton button) { link.Raise(Request::RunControl, button); }

    // Step by step, on the virtual board only: the board's firmware has no step, and the line carries
    // none of it (the window asks the virtual board directly). Words are those of the image uploaded
    // last. Nothing happens, and StepLine gives nothing, on any other port.
    bool CanStep() const { return OnVirtualBoard(); }
    std::optional<LineStep> StepLine();
    void SetBreakpoints(const std::vector<std::uint16_t>& words);
    // Stops once before the word; the front end starts the run (Старт) as its run control does.
    void SetRunTo(std::uint16_t word);
    void SetPace(std::int64_t lineMs); // 0: the board's own pace
    // True once after a run stopped before a marked word or the run-to word.
    bool TakeStopBefore();
    // The line a slow run on the virtual board ran last, once.
    std::optional<LineStep> TakePacedLine();

    ExchangeScheduler& Link() { return link; }
    const ExchangeScheduler& Link() const { return link; }
    StatusRecorder& Record() { return recorder; }
    // The built-in board, once the port was VIRTUAL; null before.
    VirtualBoard* Board() const { return virtualBoard.get(); }
    // The port owner, for measurements and tests.
    const TKXCOM* PortOwner() const { return kxcom.get(); }

  private:
    void SelectNextRequest(RequestSlot& slot) override { link.SelectNextRequest(slot); }
    void HandleReply(std::span<const std::uint8_t> reply) override { link.HandleReply(reply); }
    // Inside the I/O thread's hand-off: nothing here waits. The link goes down at once and the same port
    // is tried again once a second, quietly: a plain open of the device first, the whole opening only
    // once that succeeds.
    void PortLost() override;
    bool Reopen(const std::string& portName, bool quiet);
    void RetryLostPort();
    void StopRetries();
    // The record follows the virtual board's own clock while it answers, else the polls.
    void FollowVirtualBoard();

    LinkView& view;
    SessionOptions options;
    StatusRecorder recorder; // before the scheduler, which records into it
    ExchangeScheduler link;
    // The virtual board outlives the port owner: declared before it, so destroyed after it.
    std::unique_ptr<VirtualBoard> virtualBoard;
    std::unique_ptr<TKXCOM> kxcom;
    VirtualBoard* followed = nullptr; // the board whose changes the record takes
    std::string currentPort;          // of the last opening
    std::string lostPort;             // the port that went away, tried again while not empty
    LoopTimer retryTimer;
    bool opening = false;
};

} // namespace quorvel
