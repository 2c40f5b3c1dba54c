// BoardSession: one session with the board, the same for the window, the page, quorvel-cli and the
// tests. It owns the port owner (and through it the I/O thread), the exchange scheduler with the request
// and reply state, and the record of the board's state over time; the built-in virtual board is the
// front end's, attached to the session as the board on a port of its own name. It runs every sequence a front
// end asks of the board, each once: opening a port, a console line, the upload, run control, a step; it tries
// a port that went away again, and closes everything in one order.
//
// Every operation that waits is a state machine advanced by the main loop's timers and the I/O
// thread's hand-offs, and reports its end through a callback: nothing waits on the main thread. One
// such operation runs at a time; Busy() says when one does, and a front end drops what would start a
// second (the window drops F5, F8 and the console's Enter meanwhile). Closing ends a running operation
// as on a time-out, then runs the closing order.
//
// What the session shows goes to its LinkView; the front end words it.
//
// Threads: main thread only. The I/O thread reaches the session through its hand-offs, which the main
// loop serves. The retries run from the main loop's timer, so no window system is needed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/virtual_board.h"
#include "language/program_check.h"
#include "link/console_command.h"
#include "link/exchange_scheduler.h"
#include "link/port_owner.h"
#include "link/transaction.h"
#include "link/upload_steps.h"
#include "link/waits.h"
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
    // The port that went away is open again; the exchange resumes next with the board sent back to its
    // initial state, as after the start.
    virtual void PortReopened() {}
    // A quiet reopening has run (reopened: with success).
    virtual void PortRetryEnded(bool /*reopened*/) {}
    // Run control is shown with this button down (a step or a stop at a mark put Стоп down, a reopened
    // port в Исходное), without a request of its own.
    virtual void ShowRunControlDown(RunControlButton /*button*/) {}

  protected:
    ~LinkView() = default;
};

struct SessionOptions {
    // The window's fixed pauses: around every change of the exchange (the port owner's 200 ms and
    // 100 ms), and the closing order's (3 × 50 ms before and after the exchange goes off). A
    // command-line tool, which has no window to serve meanwhile, parks the I/O thread by handshake
    // instead and keeps only "back first" and a settling pause after opening a real port.
    bool fixedPauses = true;
    // The exchange cycle from the main loop's timer instead of the build's own (a page has no other):
    // for a port on a line inside the program (line.h), as the tests run the link on their own clock.
    bool timerCycle = false;
};

// What a console line came to: the line to add to the console, or that it clears itself.
struct ConsoleOutcome {
    ConsoleAction action = ConsoleAction::Nothing;
    std::string text; // UTF-8: Send: the running line with its result; Error: the error line
    ConsoleResult result = ConsoleResult::Done; // of a Send
};

// What an upload asked of the session came to.
enum class UploadOutcome { Loaded, NoLink, QueryNotAnswered, UploadNotAnswered, MemoryFailure };
// The message field's words for it (kUploadLoadedText, kUploadFailedText; NoLink: kUploadNoLinkText).
std::string_view UploadOutcomeText(UploadOutcome outcome);

struct UploadEvents {
    std::function<void()> started;                  // the board answers: the exchange begins
    std::function<void(std::string_view)> memoLine; // a line of the upload's memo, UTF-8
    std::function<void(UploadOutcome)> done;        // after a failure's reading pause
    // The window's upload dialog: the exchange begins half a second after it opened, and a failure
    // stays on it for FailurePause before it closes. A front end without the dialog waits neither.
    bool dialogPauses = false;
    // Refused at once while the polls find no board (a front end that shows the link); without it the
    // upload's own query finds a board that does not answer and says so in the memo (the CLI).
    bool linkFirst = true;
};

class BoardSession final : private LinkClient {
  public:
    static constexpr std::int32_t kPortBaud = 57600;
    static constexpr int kRetryIntervalMs   = 1000;
    using Done                              = std::function<void()>;

    // program: the checked image an upload sends; it must outlive the session.
    BoardSession(LinkView& view, const CheckedProgram& program, SessionOptions options);
    // At once: a running operation is dropped unreported, the I/O thread stopped, the port closed.
    ~BoardSession();
    BoardSession(const BoardSession&)            = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    // The built-in board, answering on the port VIRTUAL as a line answers on its own name: the session
    // opens the device it serves there and steps it, which no line carries. It must outlive the
    // session; the front end keeps it for the whole run, so it outlives every reopening of the port and
    // the port owner itself. Without one, VIRTUAL does not open.
    void AttachBoard(VirtualBoard& board) { attached = &board; }

    // Makes the port owner with its idle I/O thread (about 400 ms). Once; OpenPort does it if needed.
    void Start(Done done);
    bool Started() const { return kxcom != nullptr; }
    // (Re)opens the port at 57600 baud and shows the outcome; done(opened). Ends the retries of a lost
    // port. Back: the first request on the new line sends whatever program its board runs back to its
    // initial state, raised once the port is open and before the exchange resumes, so that neither
    // the old line nor a poll on the new one takes it first.
    enum class FirstRequest { Any, Back };
    void OpenPort(const std::string& portName, std::function<void(bool)> done = {},
                  FirstRequest first = FirstRequest::Any);
    bool PortOpening() const { return opening; }
    bool PortOpen() const { return kxcom && kxcom->IsOpen(); }
    bool RetryingPort() const { return !lostPort.empty(); }
    const std::string& PortName() const { return currentPort; } // of the last opening
    // The port is VIRTUAL and open: the built-in board answers.
    bool OnVirtualBoard() const;
    // An operation that waits runs (an opening, a console line, an upload, the closing order).
    bool Busy() const;
    // The exchange on or off, as the port owner does it (about 100 ms with the window's pauses).
    void SetExchangeEnabled(bool on, Done done);
    // The closing order: a running operation ended as on a time-out (its callback runs), then the
    // exchange off, the port owner gone (its thread stopped, the port's settings written back, the port
    // closed). Nothing of the link is used afterwards; the virtual board stays.
    void Close(Done done);
    bool Closed() const { return closed; }

    // Run control: the board's program started, stopped or sent back to its initial state. A request
    // not yet taken is replaced by the newer button.
    void RunControl(RunControlButton button);
    // The same, asked by a sequence rather than by a press of the button: the view shows it down too.
    void RunControlShown(RunControlButton button);
    // The button shown down: the last raised, or Стоп after a step or a stop at a mark.
    RunControlButton RunControlDown() const { return down; }

    // One console line (CP1251; invalid: its text held a character CP1251 cannot): a command sent as
    // one transaction, whose running line comes first (running), then done. Clear and an error line
    // need no board: done comes from the loop at once.
    void RunConsoleLine(std::string_view bytes, bool invalid, std::function<void(std::string_view)> running,
                        std::function<void(const ConsoleOutcome&)> done);
    // The upload of the checked image: a running program back to its initial state first, then the
    // link's test (NoLink, nothing sent); then the query and the image, with the dialog's pauses around
    // them where it is shown.
    void Upload(UploadEvents events);

    // Step by step, on the virtual board only: the board's firmware has no step, and the line carries
    // none of it (the window asks the virtual board directly). Words are those of the image uploaded
    // last. Nothing happens, and StepLine gives nothing, on any other port.
    bool CanStep() const { return OnVirtualBoard(); }
    std::optional<LineStep> StepLine(); // Стоп shown down after it
    void SetBreakpoints(const std::vector<std::uint16_t>& words);
    // Stops once before the word; the front end starts the run (Старт) as its run control does.
    void SetRunTo(std::uint16_t word);
    void SetPace(std::int64_t lineMs); // 0: the board's own pace
    // True once after a run stopped before a marked word or the run-to word (Стоп shown down then).
    bool TakeStopBefore();
    // The line a slow run on the virtual board ran last, once.
    std::optional<LineStep> TakePacedLine();
    // The virtual board's state while it can step (a step's changes are told by it); none else.
    std::optional<BoardState> SteppingState() const;

    ExchangeScheduler& Link() { return link; }
    const ExchangeScheduler& Link() const { return link; }
    StatusRecorder& Record() { return recorder; }
    // The port owner, for measurements and tests.
    const TKXCOM* PortOwner() const { return kxcom.get(); }

  private:
    void SelectNextRequest(RequestSlot& slot) override { link.SelectNextRequest(slot); }
    void HandleReply(std::span<const std::uint8_t> reply) override { link.HandleReply(reply); }
    // Inside the I/O thread's hand-off: nothing here waits. The link goes down at once and the same port
    // is tried again once a second, quietly: a plain open of the device first, the whole opening only
    // once that succeeds.
    void PortLost() override;
    void Reopen(const std::string& portName, bool quiet, bool backFirst, std::function<void(bool)> done);
    void RetryLostPort();
    void StopRetries();
    // The record follows the virtual board's own clock while it answers, else the polls.
    void FollowVirtualBoard();
    void ShowDown(RunControlButton button);
    void UploadExchange(const UploadEvents& events);
    void ClosingPauses(int left, Done then); // the closing order's pumped pauses
    void WhenNoOperation(Done then);

    enum class Operation { None, Starting, Opening, Console, Upload, Closing };

    LinkView& view;
    SessionOptions options;
    StatusRecorder recorder; // before the scheduler, which records into it
    ExchangeScheduler link;
    VirtualBoard* attached = nullptr; // the front end's
    std::unique_ptr<TKXCOM> kxcom;
    VirtualBoard* followed = nullptr; // the board whose changes the record takes
    std::string currentPort;          // of the last opening
    std::string lostPort;             // the port that went away, tried again while not empty
    LoopTimer retryTimer;
    bool opening          = false;
    bool closed           = false;
    Operation operation   = Operation::None;
    RunControlButton down = RunControlButton::Back;
    // The operations' steps. The console's and the upload's transactions are ended early by the
    // scheduler's progress; the pauses are the link's own.
    Transaction consoleTransaction;
    UploadRun uploadRun;
    HeldPause pause;
    BoundedWait pumped; // the upload dialog's start delay and a failure's reading pause
    LoopDelay idleWait; // the closing order waits for an opening to end
    int progressListener        = 0;
    std::shared_ptr<char> alive = std::make_shared<char>();
};

} // namespace quorvel
