// TKXCOM: the one owner of the serial port and of its exchange cycle (on the desktop the I/O thread
// TCOMport). It opens and configures the port, switches the exchange on and off, and at its end stops
// the cycle, writes the port's own settings back and closes it.
//
// Ownership: the board session owns one TKXCOM; TKXCOM owns the SerialPort and the cycle. Its
// destructor stops, joins and frees the cycle before it writes the port's settings back and closes it.
//
// Threads: everything here is main-thread state. The I/O thread reaches it only through the interface
// the cycle declares (IoThreadOwner): ExchangeWanted (atomic) and the hand-offs DeliverReply, CollectRequest
// and PortLost, which run on the main thread while the I/O thread waits; the request slot and the
// reply copy are touched nowhere else.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "link/io_cycle.h"
#include "platform/serial_port.h"
#include "protocol/frame.h"

namespace quorvel {

// The session's side of the exchange; all run on the main thread inside the hand-offs.
class LinkClient {
  public:
    // Builds at most one request into the slot.
    virtual void SelectNextRequest(RequestSlot& slot) = 0;
    // One complete reply frame, header included.
    virtual void HandleReply(std::span<const std::uint8_t> reply) = 0;
    // The device went away under the open port; the owner has closed it and switched the exchange off.
    virtual void PortLost() {}

  protected:
    ~LinkClient() = default;
};

class TKXCOM final : private IoThreadOwner {
  public:
    // Supplies the device path of the built-in virtual board (port name "VIRTUAL"); empty if none.
    using VirtualPortProvider = std::function<std::string()>;

    explicit TKXCOM(LinkClient* client, VirtualPortProvider virtualPort = {});
    ~TKXCOM();
    TKXCOM(const TKXCOM&)            = delete;
    TKXCOM& operator=(const TKXCOM&) = delete;

    bool Open(const std::string& portName, std::int32_t baud);
    void SetExchangeEnabled(bool on);
    void ApplyExchangeState();
    void SyncExchangeFlag();
    std::string GetErrorText() const { return errorText; }
    int GetOsError() const { return osError; } // errno of the failed open or configuration
    // What a failed Open shows: errorText, then a line with the cause and the remedy.
    std::string OpenFailureMessage() const;
    // The device a port name stands for ("VIRTUAL": the virtual board's; empty when there is none).
    std::string DevicePath(const std::string& portName) const;

    bool IsOpen() const { return isOpen; }
    std::int64_t LastWriteNs() const { return thread->LastWriteNs(); }

  private:
    // The I/O thread's view of its owner. ExchangeWanted may be read on any thread.
    bool ExchangeWanted() const override { return exchangeWanted.load(); }
    void DeliverReply(std::span<const std::uint8_t> reply) override;
    // Has the client choose the next request; copies it into sendBuffer and returns its length (0: none).
    std::size_t CollectRequest(std::span<std::uint8_t, kFrameBufferSize> sendBuffer) override;
    // The device went away: closes the port, switches the exchange off and tells the client. The
    // thread is blocked in this hand-off, so the port can close under it.
    void PortLost() override;

    // Declared before the thread: the thread uses it from its first cycle to its last.
    SerialPort port; // the handle, and the settings the device had when it was opened
    std::atomic<bool> exchangeWanted{false};
    std::unique_ptr<IoCycle> thread;
    std::string errorText;
    int osError = 0;
    std::string devicePath; // of the last Open
    bool isOpen = false;
    std::array<std::uint8_t, kFrameBufferSize> replyBuffer{};
    std::size_t replyLength = 0; // bytes of the last complete reply in replyBuffer
    RequestSlot request;
    LinkClient* client;
    VirtualPortProvider virtualPort;
};

} // namespace quorvel
