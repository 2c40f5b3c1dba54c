#include "link/exchange_scheduler.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/main_thread.h"

namespace quorvel {
namespace {

// Polls a reply may still be on its way for; an older unanswered one was lost.
constexpr std::uint32_t kPollsInFlight = 2;

// How a request's code is chosen when it is taken.
enum class CodeFrom {
    Row,    // the row's code
    Button, // start, stop or back, by the button the last raise named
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
    {Request::RunControl, 0, CodeFrom::Button, PayloadFrom::None, false},
}};

constexpr bool RowsInEnumOrder() {
    for (std::size_t i = 0; i < kRequestRows.size(); ++i)
        if (static_cast<std::size_t>(kRequestRows[i].request) != i) return false;
    return true;
}
static_assert(RowsInEnumOrder(), "the pending flags are indexed by Request");

std::uint8_t RunControlCode(RunControlButton button) {
    switch (button) {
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

ExchangeScheduler::ExchangeScheduler(const CheckedProgram& checkedProgram,
                                     std::function<void()> onEepromError)
    : program(checkedProgram), eepromError(std::move(onEepromError)) {}

void ExchangeScheduler::Raise(Request request, RunControlButton button) {
    runControl = button;
    Raise(request);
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
    AssertMainThread();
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
        const std::uint8_t code = row->codeFrom == CodeFrom::Button ? RunControlCode(runControl) : row->code;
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
    Progress();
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
    const bool eepromRefused =
        (lastReplyCode == rqEepromWrite || lastReplyCode == rqEepromErase) && lastReplyStatus != 0;
    if (eepromRefused && eepromError) eepromError();
    if ((lastReplyStatus & frame::kStatusBoardError) == 0) ++ioCount;
    Progress();
}

int ExchangeScheduler::OnProgress(std::function<void()> progress) {
    progressListeners.emplace_back(++lastListener, std::move(progress));
    return lastListener;
}

void ExchangeScheduler::RemoveProgressListener(int id) {
    std::erase_if(progressListeners, [id](const auto& l) { return l.first == id; });
}

void ExchangeScheduler::Progress() {
    for (const auto& [id, progress] : progressListeners) progress();
}

void ExchangeScheduler::EndTransaction(Request request) {
    if (Pending(request)) unattended[Index(request)] = true;
    ResumePolling();
}

} // namespace quorvel
