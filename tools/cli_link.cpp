#include "cli_session.h"

#include <atomic>
#include <iostream>

#include "platform/main_thread.h"
#include "platform/stop_signals.h"

namespace quorvel::tool {
namespace {

// A run-control request is taken in the next exchange cycle; ten cycles mean the line is not moving.
constexpr int kTakeRounds = 10;
constexpr int kStepMs     = 50;
// As long as the link counts as up without a reply: its watchdog's cycles.
constexpr int kAnswerRounds = ExchangeScheduler::kWatchdogReload;

bool stopWanted = false; // main thread only: the stop action runs inside the pumping waits

} // namespace

void InstallStop() {
    InstallStopSignals({});
    SetStopAction([] { stopWanted = true; });
}

bool StopWanted() {
    return stopWanted;
}

BoardSession::BoardSession(std::string directory) : programDirectory(std::move(directory)) {}

BoardSession::~BoardSession() {
    if (!kxcom) return;
    kxcom->SetExchangeEnabled(false);
    ProcessMessages();
    kxcom.reset();
}

bool BoardSession::Open(const std::string& portName) {
    kxcom = std::make_unique<TKXCOM>(&link, [this] {
        if (!virtualBoard)
            virtualBoard = std::make_unique<VirtualBoard>(programDirectory + kVirtualEepromFile);
        return virtualBoard->DevicePath();
    });
    link.Attach(kxcom.get());
    link.OpenPort(portName);
    if (kxcom->IsOpen()) return true;
    // The port owner's own words, through this one place, as the window's status bar and box show them.
    std::cerr << portState << "\n"
              << portMessage << "\n"
              << "quorvel-cli: another port can be given with --port NAME (a device path, COMn or VIRTUAL)\n";
    return false;
}

// Worded as the window's status bar words it; only a failure is ever written.
void BoardSession::ShowPortState(const std::string& portName, PortState state) {
    portState = "Порт " + portName + (state == PortState::Failed ? " - ошибка" : " - ОК");
}

void BoardSession::ShowEepromError() {
    std::cerr << "ERROR EEPROM\n";
}

bool BoardSession::RunControl(RunControlButton button) {
    down = button;
    link.Raise(Request::RunControl);
    const int rounds = PumpingWait(kTakeRounds, kStepMs,
                                   [this] { return stopWanted || !link.Pending(Request::RunControl); });
    if (rounds >= kTakeRounds || stopWanted) return false;
    return AwaitPollAnswer(link.PollsBeforeTake(Request::RunControl));
}

bool BoardSession::AwaitPollAnswer(std::uint32_t pollsBefore) {
    const int rounds =
        PumpingWait(kAnswerRounds, kStepMs, [&] { return stopWanted || link.PollsAnswered() > pollsBefore; });
    return rounds < kAnswerRounds && !stopWanted;
}

} // namespace quorvel::tool
