#include "link/io_thread.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <span>

#include "link/port_owner.h"
#include "platform/serial_port.h"

namespace quorvel {
namespace {

constexpr int kParkedPollMs = 5;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TCOMport::TCOMport(TKXCOM& owner, SerialPort& port)
    : owner_(owner), port_(port), thread_([this] { Execute(); }) {}

TCOMport::~TCOMport() {
    Terminate();
}

void TCOMport::Terminate() {
    terminated_.store(true);
    handOff_.Cancel();
    { std::lock_guard guard(sleepLock_); }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool TCOMport::SleepCycle() {
    std::unique_lock guard(sleepLock_);
    wake_.wait_for(guard, std::chrono::milliseconds(kCycleMs), [this] { return terminated_.load(); });
    return !terminated_.load();
}

template <typename Call> bool TCOMport::HandOff(Call&& call) {
    // A parked thread makes no call: the owner may be changing the port under it.
    if (hold_.load() || terminated_.load()) return false;
    return handOff_.Call(std::forward<Call>(call));
}

void TCOMport::DeliverHeldReply() {
    owner_.DeliverReply(std::span(replyFrame_.data(), replyFrameLength_));
}

void TCOMport::HoldReply() {
    replyFrameLength_ = std::min(reader_.FrameLength(), replyFrame_.size());
    std::memcpy(replyFrame_.data(), reader_.Frame(), replyFrameLength_);
}

// The priority follows the exchange; the system is asked only when it changes.
void TCOMport::SetPriority(ThreadPriority priority) {
    if (priority == priority_) return;
    priority_ = priority;
    SetThreadPriority(priority, baseNice_);
}

void TCOMport::Execute() {
    baseNice_ = CurrentThreadNice();
    while (!terminated_.load()) {
        if (hold_.load()) {
            busy_.store(false);
            SleepMs(kParkedPollMs);
            continue;
        }
        if (exchangeEnabled_.load()) {
            busy_.store(true);
            SetPriority(ThreadPriority::Raised);
            if (!SleepCycle()) break;
            ExchangeCycle();
        } else {
            busy_.store(false);
            SetPriority(ThreadPriority::Normal);
            if (!SleepCycle()) break;
        }
        // The end-of-cycle flag copy only reads the owner's atomic flag, so this thread does it itself
        // instead of waking the main thread for it.
        if (!terminated_.load() && !hold_.load()) exchangeEnabled_.store(owner_.ExchangeWanted());
    }
    busy_.store(false);
}

void TCOMport::ExchangeCycle() {
    if (hold_.load()) return;
    std::size_t pendingBytes = port_.BytesWaiting();
    reader_.StartCycle(pendingBytes);
    // Each reply goes to the main thread as soon as the next one completes; the cycle's last reply
    // travels with the request collection, in that order, in one wake-up of the main thread.
    bool replyHeld = false;
    while (pendingBytes > 0) {
        const std::size_t got =
            port_.ReadAvailable(readBuffer_.data(), std::min(pendingBytes, readBuffer_.size()));
        if (got == 0) break; // reported but not there: this cycle's reading ends
        pendingBytes -= got;
        for (std::size_t i = 0; i < got; ++i) {
            if (!reader_.Feed(readBuffer_[i])) continue;
            if (replyHeld && !HandOff([this] { DeliverHeldReply(); })) return;
            HoldReply();
            replyHeld = true;
        }
    }
    // Captures stay within std::function's own storage: nothing is allocated in a cycle.
    const bool collected = HandOff([this, replyHeld] {
        if (replyHeld) DeliverHeldReply();
        bytesToWrite_ = static_cast<std::uint32_t>(owner_.CollectRequest(sendBuffer_));
    });
    if (!collected) return;
    // Parked or switched off meanwhile: the port may be changing under the owner's hands.
    if (hold_.load() || !exchangeEnabled_.load()) {
        bytesToWrite_ = 0;
        return;
    }
    if (bytesToWrite_ != 0) {
        port_.Write(sendBuffer_.data(), bytesToWrite_);
        lastWriteNs_.store(NowNs());
        bytesToWrite_ = 0;
    }
}

} // namespace quorvel
