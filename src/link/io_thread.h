// TCOMport: the I/O thread of the port owner TKXCOM. While the exchange is on it runs a 50 ms cycle:
// wait on the port until the cycle's end, reading what the board sends meanwhile, cutting it into
// replies and handing each to the main thread as soon as it is complete; then ask the main thread for
// the next request and write it. It never decides what to send and never interprets a reply.
//
// Threads:
// - Everything private here is the I/O thread's own. The main thread never reaches it: the owner's
//   hand-offs receive the reply bytes and give back the request bytes as arguments, while the I/O
//   thread waits for them.
// - The main thread (the owner) calls Hold, Terminate and SetExchangeEnabled; Busy, ExchangeEnabled and
//   LastWriteNs may be read on any thread. These are atomic.
// - The port is the owner's; this thread waits on, reads and writes it only inside exchange cycles, and
//   the port locks each operation, so a descriptor the owner closed is never used afterwards.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "link/io_cycle.h"
#include "platform/main_thread.h"
#include "platform/priority.h"
#include "platform/worker_thread.h"
#include "protocol/frame.h"
#include "protocol/reply_reader.h"

namespace quorvel {

class TCOMport final : public IoCycle {
  public:
    // Starts at once, idling until the exchange is switched on.
    TCOMport(IoThreadOwner& owner, SerialPort& port);
    ~TCOMport() override; // Terminate()
    TCOMport(const TCOMport&)            = delete;
    TCOMport& operator=(const TCOMport&) = delete;

    // Main thread. Parks the thread at the next cycle boundary or hand-off (there is no suspension of
    // threads here); release with false.
    void Hold(bool on) override { hold_.store(on); }
    // Main thread. Cancels a queued hand-off, stops the thread and joins it. No main-thread help needed.
    void Terminate() override;

    void SetExchangeEnabled(bool on) override { exchangeEnabled_.store(on); }
    bool ExchangeEnabled() const override { return exchangeEnabled_.load(); }
    // Set while the thread runs exchange cycles; clear once it idles, is parked or has stopped.
    bool Busy() const override { return busy_.load(); }
    // When the last request left the driver (steady clock, ns); read by measurements only.
    std::int64_t LastWriteNs() const override { return lastWriteNs_.load(); }

  private:
    void Execute();
    bool ReadingWait();                      // the exchange cycle's pause; false when terminated meanwhile
    bool ReadArrived(std::size_t& received); // false when a reply could not be handed over
    void CollectAndWrite();
    // Runs the call on the main thread and waits for it; false when parked, stopping or cancelled.
    template <typename Call> bool HandOff(Call&& call);
    void SetPriority(ThreadPriority priority);
    void SetBusy(bool on);

    IoThreadOwner& owner_;
    SerialPort& port_;
    std::atomic<bool> exchangeEnabled_{false};
    std::atomic<bool> busy_{false};
    std::atomic<bool> hold_{false};
    std::atomic<std::int64_t> lastWriteNs_{0};

    std::uint32_t bytesToWrite_ = 0;
    std::array<std::uint8_t, kFrameBufferSize> sendBuffer_{};
    std::array<std::uint8_t, kFrameBufferSize> readBuffer_{};
    ReplyReader reader_;

    MainThreadHandOff handOff_;
    int baseNice_            = 0;
    ThreadPriority priority_ = ThreadPriority::Normal;
    WorkerThread thread_; // last: starts once every other member exists; its stop ends every wait here
};

} // namespace quorvel
