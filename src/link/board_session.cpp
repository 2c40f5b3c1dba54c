#include "link/board_session.h"

#include "platform/main_thread.h"
#include "platform/serial_port.h"

namespace quorvel {
namespace {

constexpr int kReopenPauseMs = 200;
constexpr int kCloseStepMs   = 50;
constexpr int kCloseSteps    = 3;

void PumpedPauses() {
    for (int i = 0; i < kCloseSteps; ++i) {
        SleepMs(kCloseStepMs);
        ProcessMessages();
    }
}

} // namespace

BoardSession::BoardSession(LinkView& linkView, const CheckedProgram& program, SessionOptions sessionOptions)
    : view(linkView), options(std::move(sessionOptions)), link(program, [this] { view.ShowEepromError(); }),
      retryTimer(kRetryIntervalMs, [this] { RetryLostPort(); }) {
    link.RecordInto(&recorder);
}

BoardSession::~BoardSession() {
    Close();
    // The board's thread must not reach the record once it is gone.
    if (followed) followed->WatchChanges({});
}

void BoardSession::Start() {
    if (kxcom) return;
    kxcom = std::make_unique<TKXCOM>(static_cast<LinkClient*>(this), [this] {
        if (!virtualBoard)
            virtualBoard = std::make_unique<VirtualBoard>(
                options.programDirectory.empty() ? std::string()
                                                 : options.programDirectory + kVirtualEepromFile);
        return virtualBoard->DevicePath();
    });
}

bool BoardSession::OnVirtualBoard() const {
    return currentPort == kVirtualPortName && PortOpen() && virtualBoard;
}

std::optional<LineStep> BoardSession::StepLine() {
    if (!CanStep()) return std::nullopt;
    return virtualBoard->emulator.StepLine();
}

void BoardSession::SetBreakpoints(const std::vector<std::uint16_t>& words) {
    if (virtualBoard) virtualBoard->emulator.SetBreakpoints(words);
}

void BoardSession::SetRunTo(std::uint16_t word) {
    if (CanStep()) virtualBoard->emulator.SetRunTo(word);
}

void BoardSession::SetPace(std::int64_t lineMs) {
    if (virtualBoard) virtualBoard->emulator.SetPace(lineMs);
}

bool BoardSession::TakeStopBefore() {
    return CanStep() && virtualBoard->emulator.TakeStopBefore();
}

std::optional<LineStep> BoardSession::TakePacedLine() {
    if (!CanStep()) return std::nullopt;
    return virtualBoard->emulator.TakePacedLine();
}

void BoardSession::SetExchangeEnabled(bool on) {
    if (kxcom) kxcom->SetExchangeEnabled(on);
}

void BoardSession::OpenPort(const std::string& portName) {
    Start();
    StopRetries();
    Reopen(portName, false);
}

bool BoardSession::Reopen(const std::string& name, bool quiet) {
    opening     = true;
    currentPort = name;
    view.ShowPortState(name, PortState::Opening);
    kxcom->SetExchangeEnabled(false);
    ProcessMessages();
    SleepMs(kReopenPauseMs);
    ProcessMessages();
    const bool ok = kxcom->Open(name, kPortBaud);
    if (ok) {
        view.ShowPortState(name, PortState::Open);
        if (quiet) {
            // Raised before the exchange resumes, so it is the first request on the line.
            view.PortReopened();
            RunControl(RunControlButton::Back);
        }
        kxcom->SetExchangeEnabled(true);
    } else {
        // No port is open: nothing offers run control or an upload with nothing behind it.
        link.LinkDown();
        view.ShowPortState(name, PortState::Failed);
        if (!quiet) {
            view.ErrorBeep();
            view.ShowMessageBox(kxcom->OpenFailureMessage());
        }
    }
    FollowVirtualBoard();
    opening = false;
    return ok;
}

void BoardSession::FollowVirtualBoard() {
    VirtualBoard* board = OnVirtualBoard() ? virtualBoard.get() : nullptr;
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

void BoardSession::RetryLostPort() {
    if (lostPort.empty() || opening || !kxcom || !view.MayRetryPort()) return;
    // While the device is away this costs one failed open(2): the window never waits for it.
    if (!SerialDeviceOpens(kxcom->DevicePath(lostPort))) return;
    const bool reopened = Reopen(lostPort, true);
    if (reopened) StopRetries();
    view.PortRetryEnded(reopened);
}

void BoardSession::StopRetries() {
    lostPort.clear();
    retryTimer.Stop();
}

void BoardSession::Close() {
    if (!kxcom) return;
    StopRetries();
    if (options.closingWaits) PumpedPauses();
    kxcom->SetExchangeEnabled(false);
    if (options.closingWaits) PumpedPauses();
    ProcessMessages();
    kxcom.reset();
    if (options.closingWaits) ProcessMessages();
}

} // namespace quorvel
