#include "link/port_owner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/main_thread.h"
#include "platform/port_advice.h"

namespace quorvel {
namespace {

constexpr int kApplyWaitMs       = 200;
constexpr int kSetExchangeWaitMs = 100;
constexpr int kBusyPollMs        = 10;

} // namespace

TKXCOM::TKXCOM(LinkClient* linkClient, VirtualPortProvider provider, bool pausesFixed,
               IoCycleStart startCycle)
    : client(linkClient), virtualPort(std::move(provider)), fixedPauses(pausesFixed) {
    thread         = startCycle(static_cast<IoThreadOwner&>(*this), port);
    exchangeWanted = false;
    errorText      = " COM-port has NO Errors ";
}

// At once: the thread's pending hand-off is cancelled, so nothing waits for the main thread.
TKXCOM::~TKXCOM() {
    exchangeWanted = false;
    if (thread) thread->Terminate();
    thread.reset();
    if (isOpen) port.Close();
    isOpen = false;
}

void TKXCOM::Start(Done done) {
    busy = true;
    ApplyExchangeState([this, done] { Finish(done); });
}

void TKXCOM::Finish(const Done& done) {
    busy = false;
    if (done) done();
}

void TKXCOM::Pause(int ms, Done done, HeldPause::Then then) {
    if (fixedPauses) return pause.Start(ms, std::move(done), then);
    done();
}

// The thread is parked while its flag changes, so no cycle sees half of a change. The pauses hold the
// hand-offs; the window goes on meanwhile, so it paints and takes input. Without the fixed pauses the
// change waits only until the thread says it is parked.
void TKXCOM::ApplyExchangeState(Done done) {
    thread->Hold(true);
    const auto set = [this, done] {
        thread->SetExchangeEnabled(isOpen && exchangeWanted.load());
        Pause(kApplyWaitMs, [this, done] {
            thread->Hold(false);
            done();
        });
    };
    if (fixedPauses) return Pause(kApplyWaitMs, set);
    WhenIdle(set);
}

void TKXCOM::WhenIdle(Done then) {
    if (!thread->Busy()) return then();
    idlePoll.Start(kBusyPollMs, [this, then = std::move(then)] { WhenIdle(then); });
}

void TKXCOM::SetExchangeEnabled(bool on, Done done) {
    busy           = true;
    exchangeWanted = on;
    SyncExchangeFlag();
    // The caller's next step follows the pause before the I/O thread is served.
    Pause(
        kSetExchangeWaitMs, [this, done] { Finish(done); }, HeldPause::Then::Continue);
}

void TKXCOM::SyncExchangeFlag() {
    thread->SetExchangeEnabled(exchangeWanted.load());
}

void TKXCOM::Open(const std::string& portName, std::int32_t baud, std::function<void(bool)> done) {
    busy   = true;
    isOpen = false;
    ApplyExchangeState([this, portName, baud, done] {
        devicePath              = DevicePath(portName);
        const std::string& path = devicePath;
        switch (path.empty() ? SerialPort::OpenResult::OpenFailed : port.Open(path, baud)) {
        case SerialPort::OpenResult::OpenFailed:
            osError   = path.empty() ? ENODEV : port.LastError();
            errorText = "  Opening port Error: " + portName + "   ";
            busy      = false;
            return done(false);
        case SerialPort::OpenResult::ConfigureFailed:
            // The handle stays held, unconfigured, until the next Open closes it.
            osError   = port.LastError();
            errorText = " Configuring COM-port Error! ";
            busy      = false;
            return done(false);
        case SerialPort::OpenResult::Ok:
            break;
        }
        isOpen = true;
        ApplyExchangeState([this, done] {
            busy = false;
            done(true);
        });
    });
}

// The thread reaches an idle cycle only once its pending hand-offs have run, which the main loop serves
// meanwhile. No time limit.
void TKXCOM::Shutdown(Done done) {
    busy           = true;
    exchangeWanted = false;
    WhenIdle([this, done] {
        thread->Terminate();
        thread.reset();
        if (isOpen) port.Close();
        isOpen = false;
        Finish(done);
    });
}

std::string TKXCOM::DevicePath(const std::string& portName) const {
    if (portName == kVirtualPortName) return virtualPort ? virtualPort() : std::string();
    return SerialDevicePath(portName);
}

std::string TKXCOM::OpenFailureMessage() const {
    return errorText + "\n" + PortOpenAdvice(osError, devicePath);
}

void TKXCOM::PortLost() {
    if (!isOpen) return;
    port.Close();
    isOpen         = false;
    exchangeWanted = false;
    thread->SetExchangeEnabled(false);
    client->PortLost();
}

void TKXCOM::DeliverReply(std::span<const std::uint8_t> reply) {
    replyLength = std::min(reply.size(), replyBuffer.size());
    std::memcpy(replyBuffer.data(), reply.data(), replyLength);
    client->HandleReply(std::span(replyBuffer.data(), replyLength));
}

std::size_t TKXCOM::CollectRequest(std::span<std::uint8_t, kFrameBufferSize> sendBuffer) {
    client->SelectNextRequest(request);
    if (!request.requestReady) return 0;
    const std::size_t length = request.requestLength;
    std::memcpy(sendBuffer.data(), request.requestBuffer.data(), length);
    request.requestReady  = false;
    request.requestLength = 0;
    return length;
}

} // namespace quorvel
