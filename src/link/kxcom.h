// The serial port owner TKXCOM and its I/O thread TCOMport.
//
// Ownership: the main window owns one TKXCOM; TKXCOM owns the SerialPort and the TCOMport, which owns
// its std::thread and its hand-off to the main thread. The destructor of TKXCOM stops, joins and frees
// the thread before it writes the port's settings back and closes it.
//
// Threads:
// - TKXCOM's members are main-thread state. The I/O thread reaches them only inside the two
//   hand-offs (DeliverReply, CollectRequest), which run on the main thread while the I/O thread
//   waits, and through exchangeWanted, which is atomic: the end-of-cycle SyncExchangeFlag only copies
//   it into exchangeEnabled, so the I/O thread does that itself instead of waking the main thread.
// - TCOMport::exchangeEnabled is written by the main thread, read by the I/O thread; busy the other
//   way round; hold and terminate are written by the main thread. All four are atomic.
// - TCOMport's buffers and bytesToWrite belong to the I/O thread; the main thread touches them only
//   inside the hand-offs.
// - The port is used by the I/O thread only inside exchange cycles; SerialPort locks each operation,
//   so a descriptor closed by the owner is never used afterwards.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "link/frame.h"
#include "link/reply_reader.h"
#include "platform/main_thread.h"
#include "platform/priority.h"
#include "platform/serial_port.h"

namespace quorvel {

// The main window's side of the exchange; both run on the main thread inside the hand-offs.
class LinkClient {
  public:
    virtual void SelectNextRequest() = 0;
    virtual void HandleReply()       = 0;

  protected:
    ~LinkClient() = default;
};

class TKXCOM;

class TCOMport {
  public:
    static constexpr int kCycleMs = 50;

    explicit TCOMport(TKXCOM* owner);
    ~TCOMport(); // Terminate()
    TCOMport(const TCOMport&)            = delete;
    TCOMport& operator=(const TCOMport&) = delete;

    // Main thread. Parks the thread at the next cycle boundary or hand-off (there is no suspension of
    // threads here); release with false.
    void Hold(bool on) { hold_.store(on); }
    bool Held() const { return hold_.load(); }
    // Main thread. Cancels a queued hand-off, stops the thread and joins it. No main-thread help needed.
    void Terminate();

    std::atomic<bool> exchangeEnabled{false};
    std::atomic<bool> busy{false};
    // When the last request left the driver (steady clock, ns); read by measurements only.
    std::atomic<std::int64_t> lastWriteNs{0};

    // I/O thread data, touched by the main thread only inside hand-offs.
    std::uint32_t bytesToWrite = 0;
    std::array<std::uint8_t, kFrameBufferSize> sendBuffer{};
    ReplyReader reader;
    // The complete reply waiting to be delivered (the reader's own buffer moves on with the next byte).
    std::array<std::uint8_t, kFrameBufferSize> replyFrame{};
    std::size_t replyFrameLength = 0;

  private:
    void Execute();
    void ExchangeCycle();
    bool HandOff(void (TKXCOM::*operation)());
    bool HandOff(void (TKXCOM::*first)(), void (TKXCOM::*second)());
    void HoldReply();
    void SetPriority(ThreadPriority priority);
    bool SleepCycle(); // false when terminated meanwhile

    TKXCOM* owner;
    std::atomic<bool> hold_{false};
    std::atomic<bool> terminated_{false};
    std::mutex sleepLock_;
    std::condition_variable wake_;
    std::array<std::uint8_t, kFrameBufferSize> readBuffer_{};
    MainThreadHandOff handOff_;
    int baseNice_            = 0;
    ThreadPriority priority_ = ThreadPriority::Normal;
    std::thread thread_; // last: starts once every other member exists
};

class TKXCOM {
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
    void SyncExchangeFlag(); // any thread
    std::string GetErrorText() const { return errorText; }
    int GetOsError() const { return osError; }

    // Hand-offs of the I/O thread, run on the main thread.
    void DeliverReply();
    void CollectRequest();

    bool IsOpen() const { return isOpen; }
    bool ExchangeWanted() const { return exchangeWanted.load(); }
    TCOMport& Thread() { return *thread; }

    std::unique_ptr<TCOMport> thread;
    std::string errorText;
    int osError = 0;
    SerialPort port; // the handle and the settings it had when opened
    bool isOpen = false;
    std::atomic<bool> exchangeWanted{false};
    std::array<std::uint8_t, kFrameBufferSize> replyBuffer{};
    std::size_t replyLength = 0; // bytes of the last complete reply in replyBuffer
    RequestSlot request;

  private:
    LinkClient* client;
    VirtualPortProvider virtualPort;
};

} // namespace quorvel
