// The main window's side of the link: the pending-request flags, the reply state, the status block
// copy, and the two operations that decide what goes over the line. Main thread only; the I/O
// thread runs SelectNextRequest and HandleReply through its blocking hand-offs.
//
// Awaited-reply protocol, followed by every waiter (upload dialog, console): fill the payload, raise
// the flag; pump until the flag is false; pump until lastReplyCode equals awaitedReplyCode; judge
// lastReplyStatus; set awaitedReplyCode to 0 in every outcome.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "language/program_check.h"
#include "link/frame.h"
#include "link/kxcom.h"

namespace quorvel {

enum class RunControlButton { Play, Stop, Back };

// How the link reaches the window (main thread). Texts are UTF-8.
class LinkView {
  public:
    virtual void ShowPortState(const std::string& text)  = 0; // status bar, panel 0
    virtual void ErrorBeep()                             = 0;
    virtual void ShowMessageBox(const std::string& text) = 0;
    virtual void ShowEepromError() = 0; // "ERROR EEPROM" in the message field, colour unchanged
    virtual RunControlButton RunControlDown() const = 0;

  protected:
    ~LinkView() = default;
};

class ExchangeScheduler final : public LinkClient {
  public:
    static constexpr std::int32_t kWatchdogReload = 40;
    static constexpr std::int32_t kPortBaud       = 57600;

    ExchangeScheduler(LinkView& view, const CheckedProgram& program);
    // The port owner is created after the scheduler and attached to it.
    void Attach(TKXCOM* portOwner) { kxcom = portOwner; }

    void SelectNextRequest() override;
    void HandleReply() override;

    // (Re)opens the port at 57600 baud and shows the outcome.
    void OpenPort(const std::string& portName);

    bool LinkUp() const { return linkWatchdog != 0; }

    bool uploadPending            = false;
    bool directCommandPending     = false;
    bool eepromWritePending       = false;
    bool eepromErasePending       = false;
    bool boardResetPending        = false;
    bool linkQueryPending         = false;
    bool runControlPending        = false;
    std::uint8_t awaitedReplyCode = 0;
    std::uint8_t lastReplyCode    = 0;
    std::uint8_t lastReplyStatus  = 0;
    std::int32_t linkWatchdog     = 0;
    std::int32_t ioCount          = 0;
    BoardStatus boardStatus;
    bool panelRefresh = false;
    std::array<std::uint8_t, 4> directCommand{};

  private:
    void Build(std::uint8_t code, const std::uint8_t* payload = nullptr, std::uint16_t n = 0);

    LinkView& view;
    const CheckedProgram& program;
    TKXCOM* kxcom = nullptr;
    std::array<std::uint8_t, 2 * kImageCapacity> uploadPayload{};
};

// The payload of a direct command: 01, the word low byte first, 00.
std::array<std::uint8_t, 4> DirectCommandPayload(CommandWord word);

} // namespace quorvel
