#include "link/io_thread.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <span>

#include "platform/serial_port.h"

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kParkedPollMs = 5;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

} // namespace

std::unique_ptr<IoCycle> StartIoCycle(IoThreadOwner& owner, SerialPort& port) {
    return std::make_unique<TCOMport>(owner, port);
}

TCOMport::TCOMport(IoThreadOwner& owner, SerialPort& port)
    : owner_(owner), port_(port), thread_("quorvel-io", [this] { Execute(); }) {}

TCOMport::~TCOMport() {
    Terminate();
}

void TCOMport::Terminate() {
    thread_.RequestStop();
    handOff_.Cancel();
    thread_.Join();
}

void TCOMport::SetBusy(bool on) {
    // The owner's destructor waits for the thread to go idle: tell it at once.
    if (busy_.exchange(on) && !on) WakeMainThreadWaits();
}

template <typename Call> bool TCOMport::HandOff(Call&& call) {
    // A parked thread makes no call: the owner may be changing the port under it.
    if (hold_.load() || thread_.Stopping()) return false;
    return handOff_.Call(std::forward<Call>(call));
}

// The priority follows the exchange; the system is asked only when it changes.
void TCOMport::SetPriority(ThreadPriority priority) {
    if (priority == priority_) return;
    priority_ = priority;
    SetThreadPriority(priority, baseNice_);
}

void TCOMport::Execute() {
    baseNice_ = CurrentThreadNice();
    while (!thread_.Stopping()) {
        if (hold_.load()) {
            SetBusy(false);
            SleepMs(kParkedPollMs);
            continue;
        }
        if (exchangeEnabled_.load()) {
            SetBusy(true);
            SetPriority(ThreadPriority::Raised);
            if (!ReadingWait()) break;
            CollectAndWrite();
        } else {
            SetBusy(false);
            SetPriority(ThreadPriority::Normal);
            if (!thread_.SleepUnlessStopped(kCycleMs)) break;
        }
        // The end-of-cycle flag copy only reads the owner's atomic flag, so this thread does it itself
        // instead of waking the main thread for it.
        if (!thread_.Stopping() && !hold_.load()) exchangeEnabled_.store(owner_.ExchangeWanted());
    }
    SetBusy(false);
}

// The cycle's 50 ms pause is a wait on the port: what arrives meanwhile is read at once, and each reply
// goes to the main thread as soon as its last byte is in, so it is always delivered before the next
// request is chosen. The reader counts the cycle as silent or not once the pause is over.
bool TCOMport::ReadingWait() {
    const auto deadline  = Clock::now() + std::chrono::milliseconds(kCycleMs);
    std::size_t received = 0;
    bool watchPort       = true; // cleared for the rest of the pause when reading cannot go on
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        SerialPort::WaitResult seen = SerialPort::WaitResult::TimedOut;
        if (watchPort) {
            seen = port_.Wait(deadline - now, thread_.StopFd());
        } else {
            pollfd stop{thread_.StopFd(), POLLIN, 0};
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
            ::poll(&stop, 1, static_cast<int>(left.count()));
        }
        if (thread_.Stopping()) return false;
        switch (seen) {
        case SerialPort::WaitResult::Input:
            // Parked meanwhile: the input stays queued, and the hold takes effect at the cycle's end.
            watchPort = !hold_.load() && ReadArrived(received) && !port_.Lost();
            break;
        case SerialPort::WaitResult::HungUp: // the device went away: waiting on it would only spin
            watchPort = false;
            break;
        case SerialPort::WaitResult::TimedOut:
        case SerialPort::WaitResult::Woken:
            break;
        }
    }
    reader_.StartCycle(received);
    return true;
}

bool TCOMport::ReadArrived(std::size_t& received) {
    const std::size_t got = port_.ReadAvailable(readBuffer_.data(), readBuffer_.size());
    received += got;
    for (std::size_t i = 0; i < got; ++i) {
        if (!reader_.Feed(readBuffer_[i])) continue;
        const std::span reply(reader_.Frame(), std::min(reader_.FrameLength(), kFrameBufferSize));
        // Captures stay within std::function's own storage: nothing is allocated in a cycle.
        if (!HandOff([this, &reply] { owner_.DeliverReply(reply); })) return false;
    }
    return got > 0; // reported but not there: nothing more to read in this pause
}

void TCOMport::CollectAndWrite() {
    if (hold_.load()) return;
    // The device went away (unplugged): the owner closes the port and switches the exchange off.
    if (port_.Lost()) {
        HandOff([this] { owner_.PortLost(); });
        return;
    }
    const bool collected =
        HandOff([this] { bytesToWrite_ = static_cast<std::uint32_t>(owner_.CollectRequest(sendBuffer_)); });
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
