#include "link/board_session.h"

#include <utility>

#include "platform/main_thread.h"
#include "platform/serial_port.h"

namespace quorvel {
namespace {

constexpr int kReopenPauseMs = 200;
constexpr int kCloseStepMs   = 50;
constexpr int kCloseSteps    = 3;
// A running program goes back to its initial state before an upload, and the board is given this long.
constexpr int kBackBeforeUploadMs = 50;
// The upload dialog starts its run this long after it opened, and a failure stays on the screen for
// FailurePause's rounds.
constexpr int kUploadStartDelayMs = 500;
// A real port settles this long after it opened before a tool without fixed pauses talks to it.
constexpr int kSettleMs = 50;

} // namespace

std::string_view UploadOutcomeText(UploadOutcome outcome) {
    switch (outcome) {
    case UploadOutcome::Loaded:
        return kUploadLoadedText;
    case UploadOutcome::NoLink:
        return kUploadNoLinkText;
    case UploadOutcome::QueryNotAnswered:
    case UploadOutcome::UploadNotAnswered:
    case UploadOutcome::MemoryFailure:
        break;
    }
    return kUploadFailedText;
}

BoardSession::BoardSession(LinkView& linkView, const CheckedProgram& program, SessionOptions sessionOptions)
    : view(linkView), options(std::move(sessionOptions)), link(program, [this] { view.ShowEepromError(); }),
      retryTimer(kRetryIntervalMs, [this] { RetryLostPort(); }), consoleTransaction(link), uploadRun(link) {
    link.RecordInto(&recorder);
    // A transaction waiting for a take or a reply looks again as soon as the exchange moves.
    progressListener = link.OnProgress([this] {
        consoleTransaction.Poke();
        uploadRun.Poke();
    });
}

BoardSession::~BoardSession() {
    retryTimer.Stop();
    link.RemoveProgressListener(progressListener);
    kxcom.reset();
    // The board's thread must not reach the record once it is gone.
    if (followed) followed->WatchChanges({});
}

bool BoardSession::Busy() const {
    return operation != Operation::None;
}

void BoardSession::Start(Done done) {
    if (kxcom) {
        if (done) Later(alive, done);
        return;
    }
    kxcom = std::make_unique<TKXCOM>(
        static_cast<LinkClient*>(this), [this] { return attached ? attached->DevicePath() : std::string(); },
        options.fixedPauses, options.timerCycle ? StartTimerCycle : StartIoCycle);
    operation = Operation::Starting;
    kxcom->Start([this, done] {
        operation = Operation::None;
        if (done) done();
    });
}

bool BoardSession::OnVirtualBoard() const {
    return currentPort == kVirtualPortName && PortOpen() && attached;
}

void BoardSession::SetExchangeEnabled(bool on, Done done) {
    if (!kxcom) return Later(alive, done);
    kxcom->SetExchangeEnabled(on, std::move(done));
}

void BoardSession::RunControl(RunControlButton button) {
    down = button;
    link.Raise(Request::RunControl, button);
}

void BoardSession::RunControlShown(RunControlButton button) {
    ShowDown(button);
    link.Raise(Request::RunControl, button);
}

void BoardSession::ShowDown(RunControlButton button) {
    down = button;
    view.ShowRunControlDown(button);
}

std::optional<LineStep> BoardSession::StepLine() {
    if (!CanStep()) return std::nullopt;
    const LineStep line = attached->emulator.StepLine();
    ShowDown(RunControlButton::Stop);
    return line;
}

void BoardSession::SetBreakpoints(const std::vector<std::uint16_t>& words) {
    if (attached) attached->emulator.SetBreakpoints(words);
}

void BoardSession::SetRunTo(std::uint16_t word) {
    if (CanStep()) attached->emulator.SetRunTo(word);
}

void BoardSession::SetPace(std::int64_t lineMs) {
    if (attached) attached->emulator.SetPace(lineMs);
}

bool BoardSession::TakeStopBefore() {
    if (!CanStep() || !attached->emulator.TakeStopBefore()) return false;
    ShowDown(RunControlButton::Stop);
    return true;
}

std::optional<BoardState> BoardSession::SteppingState() const {
    if (!CanStep()) return std::nullopt;
    return attached->emulator.State();
}

std::optional<LineStep> BoardSession::TakePacedLine() {
    if (!CanStep()) return std::nullopt;
    return attached->emulator.TakePacedLine();
}

void BoardSession::OpenPort(const std::string& portName, std::function<void(bool)> done, FirstRequest first) {
    StopRetries();
    Start([this, portName, done, first] {
        Reopen(portName, false, first == FirstRequest::Back, [done](bool opened) {
            if (done) done(opened);
        });
    });
}

// The exchange off, a pause, the port opened, the exchange on again; every step waits on the loop.
void BoardSession::Reopen(const std::string& name, bool quiet, bool backFirst,
                          std::function<void(bool)> done) {
    opening     = true;
    operation   = Operation::Opening;
    currentPort = name;
    view.ShowPortState(name, PortState::Opening);
    kxcom->SetExchangeEnabled(false, [this, name, quiet, backFirst, done] {
        const auto open = [this, name, quiet, backFirst, done] {
            kxcom->Open(name, kPortBaud, [this, name, quiet, backFirst, done](bool ok) {
                const auto finish = [this, ok, done] {
                    FollowVirtualBoard();
                    opening   = false;
                    operation = Operation::None;
                    done(ok);
                };
                if (!ok) {
                    // No port is open: nothing offers run control or an upload with nothing behind it.
                    link.LinkDown();
                    view.ShowPortState(name, PortState::Failed);
                    if (!quiet) {
                        view.ErrorBeep();
                        view.ShowMessageBox(kxcom->OpenFailureMessage());
                    }
                    return finish();
                }
                view.ShowPortState(name, PortState::Open);
                if (quiet) view.PortReopened();
                if (quiet || backFirst) {
                    // Raised before the exchange resumes, so it is the first request on the line.
                    ShowDown(RunControlButton::Back);
                    RunControl(RunControlButton::Back);
                }
                kxcom->SetExchangeEnabled(true, [this, name, finish] {
                    // Without the window's pauses a real port is given a moment to settle; the built-in
                    // board answers at once.
                    if (options.fixedPauses || name == kVirtualPortName) return finish();
                    pause.Start(kSettleMs, finish);
                });
            });
        };
        if (!options.fixedPauses) return open();
        // Served once the exchange is off, then the pause before the port is opened.
        Later(alive, [this, open] { pause.Start(kReopenPauseMs, open); });
    });
}

void BoardSession::FollowVirtualBoard() {
    VirtualBoard* board = OnVirtualBoard() ? attached : nullptr;
    if (board == followed) return;
    if (followed) followed->WatchChanges({});
    followed = board;
    recorder.SetExactFeed(board != nullptr);
    if (board)
        board->WatchChanges(
            [this](std::int64_t ms, const BoardStatus& status) { recorder.RecordExact(ms, status); });
}

void BoardSession::PortLost() {
    link.LinkDown();
    lostPort = currentPort;
    view.ShowPortState(currentPort, PortState::Failed);
    retryTimer.Start();
}

// Never while another operation runs: the next round tries again.
void BoardSession::RetryLostPort() {
    if (lostPort.empty() || Busy() || !kxcom || closed) return;
    // While the device is away this costs one failed open(2): the window never waits for it.
    if (!SerialDeviceOpens(kxcom->DevicePath(lostPort))) return;
    Reopen(lostPort, true, true, [this](bool reopened) {
        if (reopened) StopRetries();
        view.PortRetryEnded(reopened);
    });
}

void BoardSession::StopRetries() {
    lostPort.clear();
    retryTimer.Stop();
}

void BoardSession::RunConsoleLine(std::string_view bytes, bool invalid,
                                  std::function<void(std::string_view)> running,
                                  std::function<void(const ConsoleOutcome&)> done) {
    const ConsoleStep step = ReadConsoleLine(bytes, invalid);
    ConsoleOutcome outcome;
    outcome.action = step.action;
    if (step.action != ConsoleAction::Send) {
        if (step.action == ConsoleAction::Error) outcome.text = step.errorLine;
        link.ResumePolling();
        Later(alive, [done, outcome] { done(outcome); });
        return;
    }
    operation = Operation::Console;
    if (running) running(kConsoleRunningText);
    consoleTransaction.Start(step.request, step.waits, step.word, [this, step, done](const Outcome& result) {
        ConsoleOutcome sent;
        sent.action = ConsoleAction::Send;
        sent.result = JudgeConsoleOutcome(step.request, result);
        sent.text   = std::string(kConsoleRunningText) + std::string(ConsoleResultText(sent.result));
        link.ResumePolling();
        operation = Operation::None;
        done(sent);
    });
}

void BoardSession::Upload(UploadEvents events) {
    operation           = Operation::Upload;
    const auto linkTest = [this, events] {
        if (events.linkFirst && !link.LinkUp()) {
            operation = Operation::None;
            return events.done(UploadOutcome::NoLink);
        }
        if (events.started) events.started();
        if (!events.dialogPauses) return UploadExchange(events);
        pumped.Start(
            1, kUploadStartDelayMs, [] { return false; }, [this, events](int) { UploadExchange(events); });
        if (closed) pumped.TimeOut();
    };
    // Once the image is found to stand for the text, a running program goes back to its initial state;
    // then the link is judged.
    if (down != RunControlButton::Play) return Later(alive, linkTest);
    ShowDown(RunControlButton::Back);
    RunControl(RunControlButton::Back);
    Later(alive, [this, linkTest] { pause.Start(kBackBeforeUploadMs, linkTest); });
}

void BoardSession::UploadExchange(const UploadEvents& events) {
    uploadRun.Start(events.memoLine, [this, events](UploadResult result) {
        const UploadOutcome outcome =
            result == UploadResult::Loaded             ? UploadOutcome::Loaded
            : result == UploadResult::QueryNotAnswered ? UploadOutcome::QueryNotAnswered
            : result == UploadResult::MemoryFailure    ? UploadOutcome::MemoryFailure
                                                       : UploadOutcome::UploadNotAnswered;
        const auto finish = [this, events, outcome] {
            operation = Operation::None;
            events.done(outcome);
        };
        const ReadingPause reading = FailurePause(result);
        if (!events.dialogPauses || reading.rounds == 0 || closed) return finish();
        // The failure stays on the screen for the user to read, the link running meanwhile.
        pumped.Start(
            reading.rounds, reading.stepMs, [] { return false; }, [finish](int) { finish(); });
    });
    if (closed) uploadRun.TimeOut();
}

void BoardSession::ClosingPauses(int left, Done then) {
    if (!options.fixedPauses || left == 0) return then();
    pause.Start(kCloseStepMs, [this, left, then] { ClosingPauses(left - 1, then); });
}

void BoardSession::Close(Done done) {
    closed = true;
    StopRetries();
    // A running operation ends as on a time-out: its callback runs, then the closing order.
    consoleTransaction.TimeOut();
    uploadRun.TimeOut();
    pumped.TimeOut();
    pause.Cut();
    const auto order = [this, done] {
        if (!kxcom) return done();
        operation = Operation::Closing;
        ClosingPauses(kCloseSteps, [this, done] {
            kxcom->SetExchangeEnabled(false, [this, done] {
                ClosingPauses(kCloseSteps, [this, done] {
                    kxcom->Shutdown([this, done] {
                        kxcom.reset();
                        operation = Operation::None;
                        done();
                    });
                });
            });
        });
    };
    // An opening under way ends first (its steps are short and end by themselves).
    WhenNoOperation(order);
}

void BoardSession::WhenNoOperation(Done then) {
    if (operation == Operation::None) return then();
    idleWait.Start(kCloseStepMs, [this, then = std::move(then)] { WhenNoOperation(then); });
}

} // namespace quorvel
