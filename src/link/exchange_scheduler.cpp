#include "link/exchange_scheduler.h"

#include <algorithm>
#include <cstring>

#include "platform/main_thread.h"

namespace quorvel {
namespace {

constexpr int kReopenPauseMs = 200;

} // namespace

ExchangeScheduler::ExchangeScheduler(LinkView& linkView, const CheckedProgram& checkedProgram)
    : view(linkView), program(checkedProgram) {}

std::array<std::uint8_t, 4> DirectCommandPayload(CommandWord word) {
    return {0x01, static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8), 0x00};
}

void ExchangeScheduler::Build(std::uint8_t code, const std::uint8_t* payload, std::uint16_t n) {
    BuildRequestFrame(kxcom->request, frame::kClass, code, 0, payload, n);
}

void ExchangeScheduler::SelectNextRequest() {
    // One request per cycle, the most urgent first; awaited replies pause the status polls.
    // Taking an awaited request forgets the last reply's code: otherwise a reply with the same code
    // from an earlier transaction would count as this one's answer even if the board never answers.
    auto take = [this](bool& flag, std::uint8_t code) {
        flag             = false;
        awaitedReplyCode = code;
        lastReplyCode    = 0;
    };
    if (uploadPending) {
        take(uploadPending, rqUpload);
        const std::size_t words = std::min<std::size_t>(program.imageWordCount, kMaxProgramWords);
        for (std::size_t i = 0; i < words; ++i) {
            uploadPayload[2 * i]     = static_cast<std::uint8_t>(program.programImage[i] & 0xFF);
            uploadPayload[2 * i + 1] = static_cast<std::uint8_t>(program.programImage[i] >> 8);
        }
        Build(rqUpload, uploadPayload.data(), static_cast<std::uint16_t>(2 * words));
    } else if (directCommandPending) {
        take(directCommandPending, rqDirect);
        Build(rqDirect, directCommand.data(), static_cast<std::uint16_t>(directCommand.size()));
    } else if (eepromWritePending) {
        take(eepromWritePending, rqEepromWrite);
        Build(rqEepromWrite);
    } else if (eepromErasePending) {
        take(eepromErasePending, rqEepromErase);
        Build(rqEepromErase);
    } else if (boardResetPending) {
        take(boardResetPending, rqReset);
        Build(rqReset);
    } else if (linkQueryPending) {
        take(linkQueryPending, rqLinkQuery);
        Build(rqLinkQuery);
    } else if (runControlPending) {
        runControlPending = false;
        switch (view.RunControlDown()) {
        case RunControlButton::Play:
            Build(rqStart);
            break;
        case RunControlButton::Stop:
            Build(rqStop);
            break;
        case RunControlButton::Back:
            Build(rqBack);
            break;
        }
    } else if (awaitedReplyCode == 0) {
        Build(rqStatus);
    }
    if (linkWatchdog > 0) --linkWatchdog;
}

void ExchangeScheduler::HandleReply() {
    const auto& reply = kxcom->replyBuffer;
    linkWatchdog      = kWatchdogReload;
    lastReplyCode     = reply[frame::kCodeOffset];
    lastReplyStatus   = reply[frame::kValueOffset];
    // A status reply too short to hold the block would show stale bytes: keep the last block.
    if (lastReplyCode == rqStatus && kxcom->replyLength >= kHeaderSize + BoardStatus::kSize) {
        std::memcpy(boardStatus.bytes.data(), &reply[kHeaderSize], BoardStatus::kSize);
        panelRefresh = boardStatus.RefreshGate();
    }
    if ((lastReplyCode == rqEepromWrite || lastReplyCode == rqEepromErase) && lastReplyStatus != 0)
        view.ShowEepromError();
    if ((lastReplyStatus & frame::kStatusBoardError) == 0) ++ioCount;
}

void ExchangeScheduler::OpenPort(const std::string& portName) {
    kxcom->SetExchangeEnabled(false);
    ProcessMessages();
    SleepMs(kReopenPauseMs);
    ProcessMessages();
    if (kxcom->Open(portName, kPortBaud)) {
        view.ShowPortState("Порт " + portName + " - ОК");
        kxcom->SetExchangeEnabled(true);
        return;
    }
    view.ErrorBeep();
    view.ShowPortState("Порт " + portName + " - ошибка");
    view.ShowMessageBox(kxcom->GetErrorText());
}

} // namespace quorvel
