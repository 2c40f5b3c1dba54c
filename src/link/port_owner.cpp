#include "link/port_owner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/main_thread.h"
#include "platform/port_advice.h"

namespace quorvel {
namespace {

constexpr int kApplyWaitMs       = 200;
constexpr int kSetExchangeWaitMs = 100;
constexpr int kBusyPollMs        = 10;

} // namespace

TKXCOM::TKXCOM(LinkClient* linkClient, VirtualPortProvider provider)
    : client(linkClient), virtualPort(std::move(provider)) {
    thread         = StartIoCycle(static_cast<IoThreadOwner&>(*this), port);
    exchangeWanted = false;
    ApplyExchangeState();
    errorText = " COM-port has NO Errors ";
}

TKXCOM::~TKXCOM() {
    exchangeWanted = false;
    // The thread reaches an idle cycle only once its pending hand-offs have run: pump meanwhile. No
    // time limit.
    PumpingWait(std::numeric_limits<int>::max(), kBusyPollMs, [this] { return !thread->Busy(); });
    thread->Terminate();
    thread.reset();
    if (isOpen) port.Close();
    isOpen = false;
}

// The thread is parked while its flag changes, so no cycle sees half of a change. The waits are plain
// sleeps; the window gets its messages between them, so it paints and takes input meanwhile.
void TKXCOM::ApplyExchangeState() {
    thread->Hold(true);
    SleepMs(kApplyWaitMs);
    ProcessMessages();
    thread->SetExchangeEnabled(isOpen && exchangeWanted.load());
    SleepMs(kApplyWaitMs);
    ProcessMessages();
    thread->Hold(false);
}

void TKXCOM::SetExchangeEnabled(bool on) {
    exchangeWanted = on;
    SyncExchangeFlag();
    SleepMs(kSetExchangeWaitMs);
}

void TKXCOM::SyncExchangeFlag() {
    thread->SetExchangeEnabled(exchangeWanted.load());
}

bool TKXCOM::Open(const std::string& portName, std::int32_t baud) {
    isOpen = false;
    ApplyExchangeState();
    devicePath              = DevicePath(portName);
    const std::string& path = devicePath;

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
    ApplyExchangeState();
    return true;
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
