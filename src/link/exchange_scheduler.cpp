#include "link/exchange_scheduler.h"

#include <QTimer>
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/main_thread.h"
#include "platform/serial_port.h"

namespace quorvel {
namespace {

constexpr int kReopenPauseMs = 200;
// Polls a reply may still be on its way for; an older unanswered one was lost.
constexpr std::uint32_t kPollsInFlight = 2;

// How a request's code is chosen when it is taken.
enum class CodeFrom {
    Row,            // the row's code
    RunControlDown, // start, stop or back, by the run-control button that is down at that moment
};

enum class PayloadFrom { None, UploadImage, DirectCommand };

struct RequestRow {
    Request request;
    std::uint8_t code;
    CodeFrom codeFrom;
    PayloadFrom payload;
    bool awaited; // a waiter expects the reply: the status polls pause until it clears awaitedReplyCode
};

// The priority of the requests: the first pending row is taken. The order is the protocol's.
constexpr std::array<RequestRow, kRequestKinds> kRequestRows{{
    {Request::Upload, rqUpload, CodeFrom::Row, PayloadFrom::UploadImage, true},
    {Request::DirectCommand, rqDirect, CodeFrom::Row, PayloadFrom::DirectCommand, true},
    {Request::EepromWrite, rqEepromWrite, CodeFrom::Row, PayloadFrom::None, true},
    {Request::EepromErase, rqEepromErase, CodeFrom::Row, PayloadFrom::None, true},
    {Request::BoardReset, rqReset, CodeFrom::Row, PayloadFrom::None, true},
    {Request::LinkQuery, rqLinkQuery, CodeFrom::Row, PayloadFrom::None, true},
    {Request::RunControl, 0, CodeFrom::RunControlDown, PayloadFrom::None, false},
}};

constexpr bool RowsInEnumOrder() {
    for (std::size_t i = 0; i < kRequestRows.size(); ++i)
        if (static_cast<std::size_t>(kRequestRows[i].request) != i) return false;
    return true;
}
static_assert(RowsInEnumOrder(), "the pending flags are indexed by Request");

std::uint8_t RunControlCode(RunControlButton down) {
    switch (down) {
    case RunControlButton::Play:
        return rqStart;
    case RunControlButton::Stop:
        return rqStop;
    case RunControlButton::Back:
        break;
    }
    return rqBack;
}

} // namespace

std::array<std::uint8_t, 4> DirectCommandPayload(CommandWord word) {
    return {0x01, static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8), 0x00};
}

ExchangeScheduler::ExchangeScheduler(LinkView& linkView, const CheckedProgram& checkedProgram)
    : view(linkView), program(checkedProgram) {}

ExchangeScheduler::~ExchangeScheduler() = default;

void ExchangeScheduler::Attach(TKXCOM* portOwner) {
    kxcom = portOwner;
    if (!kxcom) StopRetries();
}

void ExchangeScheduler::Raise(Request request, CommandWord word) {
    if (request == Request::Upload) {
        // The image is taken now: whatever happens to the checked program while the request waits,
        // the board gets the program that was checked when the upload was asked for.
        const std::size_t words = std::min<std::size_t>(program.imageWordCount, kMaxProgramWords);
        for (std::size_t i = 0; i < words; ++i) {
            uploadPayload[2 * i]     = static_cast<std::uint8_t>(program.programImage[i] & 0xFF);
            uploadPayload[2 * i + 1] = static_cast<std::uint8_t>(program.programImage[i] >> 8);
        }
        uploadPayloadSize = 2 * words;
    } else if (request == Request::DirectCommand) {
        directCommand = DirectCommandPayload(word);
    }
    pending[Index(request)]    = true;
    unattended[Index(request)] = false;
}

std::span<const std::uint8_t> ExchangeScheduler::Payload(Request request) {
    switch (kRequestRows[Index(request)].payload) {
    case PayloadFrom::UploadImage:
        return std::span(uploadPayload.data(), uploadPayloadSize);
    case PayloadFrom::DirectCommand:
        return directCommand;
    case PayloadFrom::None:
        break;
    }
    return {};
}

void ExchangeScheduler::SelectNextRequest(RequestSlot& slot) {
    auto build = [&slot](std::uint8_t code, std::span<const std::uint8_t> payload) {
        BuildRequestFrame(slot, frame::kClass, code, 0, payload.data(),
                          static_cast<std::uint16_t>(payload.size()));
    };
    const auto row = std::find_if(kRequestRows.begin(), kRequestRows.end(),
                                  [this](const RequestRow& r) { return pending[Index(r.request)]; });
    if (row != kRequestRows.end()) {
        const std::size_t index = Index(row->request);
        pending[index]          = false;
        pollsBeforeTake[index]  = pollsSent;
        const std::uint8_t code =
            row->codeFrom == CodeFrom::RunControlDown ? RunControlCode(view.RunControlDown()) : row->code;
        // With no waiter left the awaited code would never be cleared, and the polls would stop for good.
        if (row->awaited && !std::exchange(unattended[index], false)) {
            awaitedReplyCode = code;
            // Forget the last reply's code: otherwise a reply with the same code from an earlier
            // transaction would count as this one's answer even if the board never answers.
            lastReplyCode = 0;
        }
        build(code, Payload(row->request));
    } else if (awaitedReplyCode == 0) {
        build(rqStatus, {}); // nothing asked for and no reply awaited: poll
        ++pollsSent;
    }
    if (linkWatchdog > 0) --linkWatchdog;
}

void ExchangeScheduler::HandleReply(std::span<const std::uint8_t> reply) {
    if (reply.size() < kHeaderSize) return;
    linkWatchdog    = kWatchdogReload;
    lastReplyCode   = reply[frame::kCodeOffset];
    lastReplyStatus = reply[frame::kValueOffset];
    // A status reply too short to hold the block would show stale bytes: keep the last block.
    if (lastReplyCode == rqStatus && reply.size() >= kHeaderSize + BoardStatus::kSize) {
        std::memcpy(boardStatus.bytes.data(), &reply[kHeaderSize], BoardStatus::kSize);
        panelRefresh                       = boardStatus.RefreshGate();
        const std::uint32_t oldestInFlight = pollsSent > kPollsInFlight ? pollsSent - kPollsInFlight + 1 : 1;
        pollsAnswered                      = std::min(pollsSent, std::max(pollsAnswered + 1, oldestInFlight));
        if (recorder) recorder->RecordPolled(SteadyNowMs(), boardStatus);
    }
    if ((lastReplyCode == rqEepromWrite || lastReplyCode == rqEepromErase) && lastReplyStatus != 0)
        view.ShowEepromError();
    if ((lastReplyStatus & frame::kStatusBoardError) == 0) ++ioCount;
}

Outcome ExchangeScheduler::Transact(Request request, const Waits& waits, CommandWord word) {
    Raise(request, word);
    Outcome outcome;
    outcome.takeRoundsRun =
        PumpingWait(waits.takeRounds, waits.takeStepMs, [&] { return !Pending(request); });
    if (waits.pauseMs > 0) {
        SleepMs(waits.pauseMs);
        ProcessMessages();
    }
    outcome.replyRoundsRun = PumpingWait(waits.replyRounds, waits.replyStepMs,
                                         [this] { return lastReplyCode == awaitedReplyCode; });
    outcome.taken          = outcome.takeRoundsRun < waits.takeRounds;
    outcome.replied        = outcome.replyRoundsRun < waits.replyRounds;
    outcome.status         = lastReplyStatus;
    if (Pending(request)) unattended[Index(request)] = true;
    ResumePolling();
    return outcome;
}

void ExchangeScheduler::OpenPort(const std::string& name) {
    StopRetries();
    Reopen(name, false);
}

bool ExchangeScheduler::Reopen(const std::string& name, bool quiet) {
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
            Raise(Request::RunControl);
        }
        kxcom->SetExchangeEnabled(true);
    } else {
        // No port is open: the board's last answers say nothing of now. The link shows as down until
        // a reply comes, so nothing offers run control or an upload with nothing behind it.
        linkWatchdog = 0;
        view.ShowPortState(name, PortState::Failed);
        if (!quiet) {
            view.ErrorBeep();
            view.ShowMessageBox(kxcom->OpenFailureMessage());
        }
    }
    opening = false;
    return ok;
}

// Inside the I/O thread's hand-off: nothing here waits.
void ExchangeScheduler::PortLost() {
    linkWatchdog = 0;
    lostPort     = currentPort;
    view.ShowPortState(currentPort, PortState::Failed);
    if (!retryTimer) {
        retryTimer = std::make_unique<QTimer>();
        retryTimer->setInterval(kRetryIntervalMs);
        QObject::connect(retryTimer.get(), &QTimer::timeout, [this] { RetryLostPort(); });
    }
    retryTimer->start();
}

void ExchangeScheduler::RetryLostPort() {
    if (lostPort.empty() || opening || !kxcom || !view.MayRetryPort()) return;
    // While the device is away this costs one failed open(2): the window never waits for it.
    if (!SerialDeviceOpens(kxcom->DevicePath(lostPort))) return;
    const bool reopened = Reopen(lostPort, true);
    if (reopened) StopRetries();
    view.PortRetryEnded(reopened);
}

void ExchangeScheduler::StopRetries() {
    lostPort.clear();
    if (retryTimer) retryTimer->stop();
}

} // namespace quorvel
