// The port owner's exchange cycle, apart from what runs it. On the desktop the cycle is an I/O thread
// of its own (TCOMport, io_thread.h) that waits on the port; where the program has one thread only (a
// web page), it runs from a timer of the main loop and reads what the line delivered meanwhile. Both
// keep the 50 ms cycle and hand the owner the same calls. The build takes one of the two; the timer's
// is built everywhere, for a port on a line inside the program (line.h), whose far end answers on the
// same thread, so a test runs the whole link on a clock it moves itself.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "protocol/frame.h"

namespace quorvel {

class SerialPort;

// What the cycle needs of the port's owner. ExchangeWanted may be asked on the cycle's thread; the
// other three run on the main thread (inside the hand-offs, while the I/O thread waits for them).
class IoThreadOwner {
  public:
    virtual bool ExchangeWanted() const = 0;
    // One complete reply frame, header included.
    virtual void DeliverReply(std::span<const std::uint8_t> reply) = 0;
    // Copies the next request into sendBuffer and returns its length (0: none this cycle).
    virtual std::size_t CollectRequest(std::span<std::uint8_t, kFrameBufferSize> sendBuffer) = 0;
    // The device went away under the open port.
    virtual void PortLost() = 0;

  protected:
    ~IoThreadOwner() = default;
};

class IoCycle {
  public:
    static constexpr int kCycleMs = 50;

    virtual ~IoCycle() = default;
    // Main thread. Parks the cycle at its next boundary or hand-off; release with false.
    virtual void Hold(bool on) = 0;
    // Main thread. Stops the cycle for good, with no main-thread help needed.
    virtual void Terminate()                 = 0;
    virtual void SetExchangeEnabled(bool on) = 0;
    virtual bool ExchangeEnabled() const     = 0;
    // Set while the cycle exchanges; clear once it idles, is parked or has stopped.
    virtual bool Busy() const = 0;
    // When the last request left the driver (steady clock, ns); read by measurements only.
    virtual std::int64_t LastWriteNs() const = 0;
};

// Start the cycle at once, idling until the exchange is switched on. StartIoCycle is the build's own
// (the I/O thread on the desktop, the timer in a page); StartTimerCycle the main loop's timer.
using IoCycleStart = std::unique_ptr<IoCycle> (*)(IoThreadOwner& owner, SerialPort& port);
std::unique_ptr<IoCycle> StartIoCycle(IoThreadOwner& owner, SerialPort& port);
std::unique_ptr<IoCycle> StartTimerCycle(IoThreadOwner& owner, SerialPort& port);

} // namespace quorvel
