/*
 * Runs a request and reply exchange over a serial port from a worker thread, which sleeps for a
 * cycle, drains the port and then has the main thread handle the replies and choose the next
 * request. Reply bytes go from the port through the reader into a held frame and on to the owner's
 * buffer; request bytes go from the owner's slot into the send buffer and out. The worker waits
 * while the main thread runs a hand-off, so these copies take no lock. To change the exchange
 * around an Open, the owner parks the worker, sets its flag and releases it.
 */
#include "link/kxcom.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/priority.h"

namespace quorvel {
namespace {

constexpr int kApplyWaitMs       = 200;
constexpr int kSetExchangeWaitMs = 100;
constexpr int kBusyPollMs        = 10;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TCOMport

TCOMport::TCOMport(TKXCOM* ownerPort) : owner(ownerPort), thread_([this] { Execute(); }) {}

TCOMport::~TCOMport() {
    Terminate();
}

void TCOMport::Terminate() {
    // The flag is set before the cancel, so a hand-off tried afterwards fails at its own check.
    // Passing through sleepLock_ before the notify closes the gap between the sleeper's test of
    // the flag and its wait; otherwise the wake-up could be missed and the join would last until
    // the 50 ms cycle ran out.
    terminated_.store(true);
    handOff_.Cancel();
    { std::lock_guard guard(sleepLock_); }
    wake_.notify_all();
    // The owner's destructor calls Terminate and then destroys the thread object, which calls it
    // again; the joinable test lets the second call pass.
    if (thread_.joinable()) thread_.join();
}

bool TCOMport::SleepCycle() {
    std::unique_lock guard(sleepLock_);
    wake_.wait_for(guard, std::chrono::milliseconds(kCycleMs), [this] { return terminated_.load(); });
    return !terminated_.load();
}

bool TCOMport::HandOff(void (TKXCOM::*operation)()) {
    if (hold_.load() || terminated_.load()) return false;
    TKXCOM* const target = owner;
    return handOff_.Call([target, operation] { (target->*operation)(); });
}

// Two operations in one hand-off, in order: one wake-up of the main thread instead of two.
bool TCOMport::HandOff(void (TKXCOM::*first)(), void (TKXCOM::*second)()) {
    if (hold_.load() || terminated_.load()) return false;
    TKXCOM* const target = owner;
    return handOff_.Call([target, first, second] {
        (target->*first)();
        (target->*second)();
    });
}

void TCOMport::HoldReply() {
    // The length is clamped before the copy, so a frame longer than replyFrame is cut to fit.
    replyFrameLength = std::min(reader.FrameLength(), replyFrame.size());
    std::memcpy(replyFrame.data(), reader.Frame(), replyFrameLength);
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
            busy.store(false);
            SleepMs(5);
            continue;
        }
        if (exchangeEnabled.load()) {
            // Busy is set before the sleep and stays set through the exchange, so the owner's
            // destructor does not take a sleeping exchange cycle for an idle one.
            busy.store(true);
            SetPriority(ThreadPriority::Raised);
            if (!SleepCycle()) break;
            ExchangeCycle();
        } else {
            busy.store(false);
            SetPriority(ThreadPriority::Normal);
            if (!SleepCycle()) break;
        }
        // SyncExchangeFlag, done here: it only copies the owner's atomic flag.
        if (!terminated_.load() && !hold_.load()) exchangeEnabled.store(owner->exchangeWanted.load());
    }
    busy.store(false);
}

void TCOMport::ExchangeCycle() {
    if (hold_.load()) return;
    SerialPort& port         = owner->port;
    // This count is a snapshot: bytes that arrive during the reading wait for the next cycle.
    std::size_t pendingBytes = port.BytesWaiting();
    reader.StartCycle(pendingBytes);
    // Each reply goes to the main thread as soon as the next one completes; the cycle's last reply
    // travels with the request collection, in that order.
    bool replyHeld = false;
    while (pendingBytes > 0) {
        const std::size_t got =
            port.ReadAvailable(readBuffer_.data(), std::min(pendingBytes, readBuffer_.size()));
        if (got == 0) break; // reported but not there: this cycle's reading ends
        pendingBytes -= got;
        for (std::size_t i = 0; i < got; ++i) {
            if (!reader.Feed(readBuffer_[i])) continue;
            // With replies A, B and C in one cycle, A is delivered when B completes, B when C
            // completes, and C together with the collection: three hand-offs instead of four.
            if (replyHeld && !HandOff(&TKXCOM::DeliverReply)) return;
            HoldReply();
            replyHeld = true;
        }
    }
    const bool collected = replyHeld ? HandOff(&TKXCOM::DeliverReply, &TKXCOM::CollectRequest)
                                     : HandOff(&TKXCOM::CollectRequest);
    if (!collected) return;
    // Parked or switched off meanwhile: the port may be changing under the owner's hands.
    if (hold_.load() || !exchangeEnabled.load()) {
        bytesToWrite = 0;
        return;
    }
    if (bytesToWrite != 0) {
        port.Write(sendBuffer.data(), bytesToWrite);
        lastWriteNs.store(NowNs());
        // CollectRequest leaves bytesToWrite alone when no request is ready, so without this reset
        // the next such cycle would send the old frame again.
        bytesToWrite = 0;
    }
}

// ---------------------------------------------------------------------------------------------------
// TKXCOM

TKXCOM::TKXCOM(LinkClient* linkClient, VirtualPortProvider provider)
    : client(linkClient), virtualPort(std::move(provider)) {
    thread         = std::make_unique<TCOMport>(this);
    exchangeWanted = false;
    ApplyExchangeState();
    errorText = " COM-port has NO Errors ";
}

TKXCOM::~TKXCOM() {
    // The worker copies this wish at the end of its cycle, finds the exchange off on its next pass
    // and clears busy, which ends the loop below.
    exchangeWanted = false;
    // The thread reaches an idle cycle only once its pending hand-offs have run: pump meanwhile.
    while (thread->busy.load()) {
        SleepMs(kBusyPollMs);
        ProcessMessages();
    }
    thread->Terminate();
    thread.reset();
    if (isOpen) port.Close();
    isOpen = false;
}

// Takes two waits of 200 ms, each as long as four 50 ms cycles. The first gives the worker time to
// reach a hold check before the flag changes.
void TKXCOM::ApplyExchangeState() {
    thread->Hold(true);
    SleepMs(kApplyWaitMs);
    thread->exchangeEnabled.store(isOpen && exchangeWanted.load());
    SleepMs(kApplyWaitMs);
    thread->Hold(false);
}

void TKXCOM::SetExchangeEnabled(bool on) {
    // The wish must change along with the worker's flag, because the worker copies the wish over
    // that flag at the end of its cycle.
    exchangeWanted = on;
    SyncExchangeFlag();
    SleepMs(kSetExchangeWaitMs);
}

void TKXCOM::SyncExchangeFlag() {
    thread->exchangeEnabled.store(exchangeWanted.load());
}

bool TKXCOM::Open(const std::string& portName, std::int32_t baud) {
    isOpen = false;
    ApplyExchangeState();
    std::string path;
    if (portName == "VIRTUAL")
        path = virtualPort ? virtualPort() : std::string();
    else
        path = SerialDevicePath(portName);

    // An empty path skips port.Open and counts as a failed open, reported as ENODEV because the
    // port has no error of its own to give.
    switch (path.empty() ? SerialPort::OpenResult::OpenFailed : port.Open(path, baud)) {
    case SerialPort::OpenResult::OpenFailed:
        osError   = path.empty() ? ENODEV : port.LastError();
        errorText = "  Opening port Error: " + portName + "   ";
        return false;
    case SerialPort::OpenResult::ConfigureFailed:
        // The handle stays held, unconfigured, until the next Open closes it.
        osError   = port.LastError();
        errorText = " Configuring COM-port Error! ";
        return false;
    case SerialPort::OpenResult::Ok:
        break;
    }
    isOpen = true;
    // The flag depends on isOpen, so it is worked out again now; a successful Open thus spends 800
    // ms in fixed waits.
    ApplyExchangeState();
    return true;
}

void TKXCOM::DeliverReply() {
    std::memcpy(replyBuffer.data(), thread->replyFrame.data(), thread->replyFrameLength);
    replyLength = thread->replyFrameLength;
    client->HandleReply();
}

void TKXCOM::CollectRequest() {
    client->SelectNextRequest();
    if (!request.requestReady) return;
    std::memcpy(thread->sendBuffer.data(), request.requestBuffer.data(), request.requestLength);
    request.requestReady  = false;
    thread->bytesToWrite  = request.requestLength;
    request.requestLength = 0;
}

} // namespace quorvel
