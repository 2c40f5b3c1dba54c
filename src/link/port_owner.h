// TKXCOM: the one owner of the serial port and of its exchange cycle (on the desktop the I/O thread
// TCOMport). It opens and configures the port, switches the exchange on and off, and at its end stops
// the cycle, writes the port's own settings back and closes it.
//
// Ownership: the board session owns one TKXCOM; TKXCOM owns the SerialPort and the cycle. Shutdown
// lets the cycle go idle, then stops, joins and frees it before it writes the port's settings back and
// closes it; the destructor does the same at once, without waiting for the cycle.
//
// Every change of the exchange is an operation on the main loop that reports its end by callback: the
// cycle is parked while its flag changes, for the link's fixed pauses, during which its hand-offs are
// held (the wire's timing is the link's own) while the main loop goes on.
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
#include "link/waits.h"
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
    using Done                = std::function<void()>;

    // fixedPauses: the window's fixed pauses around every change of the exchange; without them (a
    // command-line tool, which serves nothing meanwhile) a change waits only until the cycle is parked.
    // startCycle: the build's own cycle, or the main loop's timer for a port on a line (io_cycle.h).
    explicit TKXCOM(LinkClient* client, VirtualPortProvider virtualPort = {}, bool fixedPauses = true,
                    IoCycleStart startCycle = StartIoCycle);
    ~TKXCOM();
    TKXCOM(const TKXCOM&)            = delete;
    TKXCOM& operator=(const TKXCOM&) = delete;

    // The cycle, made idle, parked while its state is set: once, before anything else.
    void Start(Done done);
    // done(opened); a port that does not open leaves its reasons in GetErrorText and GetOsError.
    void Open(const std::string& portName, std::int32_t baud, std::function<void(bool)> done);
    void SetExchangeEnabled(bool on, Done done);
    void SyncExchangeFlag();
    // The cycle idle (its hand-offs served meanwhile), stopped and gone, the port's settings written back
    // and the port closed.
    void Shutdown(Done done);
    bool Busy() const { return busy; } // one of the operations above runs
    std::string GetErrorText() const { return errorText; }
    int GetOsError() const { return osError; } // errno of the failed open or configuration
    // What a failed Open shows: errorText, then a line with the cause and the remedy.
    std::string OpenFailureMessage() const;
    // The device a port name stands for ("VIRTUAL": the virtual board's; empty when there is none).
    std::string DevicePath(const std::string& portName) const;

    bool IsOpen() const { return isOpen; }
    std::int64_t LastWriteNs() const { return thread->LastWriteNs(); }

  private:
    // The cycle parked, its flag set to what the port and the wish say, then released.
    void ApplyExchangeState(Done done);
    // Held, or nothing without fixed pauses.
    void Pause(int ms, Done done, HeldPause::Then then = HeldPause::Then::Serve);
    void WhenIdle(Done then); // once the cycle is idle or parked, polled on the loop
    void Finish(const Done& done);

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
    bool fixedPauses;
    bool busy = false;
    HeldPause pause;
    LoopDelay idlePoll; // until the cycle is idle or parked
};

} // namespace quorvel
