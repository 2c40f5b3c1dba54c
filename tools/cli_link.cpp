#include "cli_link.h"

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
// How long a wait sleeps at most between two looks at the main loop's timers.
constexpr int kPumpMs = 1;

bool stopWanted = false; // main thread only: the stop action runs inside the pumping waits

} // namespace

void InstallStop() {
    InstallStopSignals({});
    SetStopAction([] { stopWanted = true; });
}

bool StopWanted() {
    return stopWanted;
}

// Worded as the window's status bar words it; only a failure is ever written.
void CliView::ShowPortState(const std::string& portName, PortState state) {
    portState = "Порт " + portName + (state == PortState::Failed ? " - ошибка" : " - ОК");
}

void CliView::ShowEepromError() {
    std::cerr << "ERROR EEPROM\n";
}

bool Await(const std::function<bool()>& finished) {
    while (!finished() && !stopWanted) {
        ProcessMessages();
        if (finished() || stopWanted) break;
        SleepServingHandOffs(kPumpMs, finished);
    }
    return !stopWanted;
}

bool OpenPort(BoardSession& session, const CliView& view, const std::string& portName) {
    bool ended = false;
    session.OpenPort(portName, [&ended](bool) { ended = true; });
    Await([&ended] { return ended; });
    if (session.PortOpen()) return true;
    // The port owner's own words, through this one place, as the window's status bar and box show them.
    std::cerr << view.portState << "\n"
              << view.portMessage << "\n"
              << "quorvel-cli: another port can be given with --port NAME (a device path, COMn or VIRTUAL)\n";
    return false;
}

void ClosePort(BoardSession& session) {
    bool closed = false;
    session.Close([&closed] { closed = true; });
    // The closing order ends by itself; a second stop signal does not cut it short.
    while (!closed) {
        ProcessMessages();
        if (!closed) SleepServingHandOffs(kPumpMs, [&closed] { return closed; });
    }
}

bool RunControlAnswered(BoardSession& session, RunControlButton button) {
    ExchangeScheduler& link = session.Link();
    session.RunControl(button);
    const int rounds =
        PumpingWait(kTakeRounds, kStepMs, [&] { return stopWanted || !link.Pending(Request::RunControl); });
    if (rounds >= kTakeRounds || stopWanted) return false;
    return AwaitPollAnswer(session, link.PollsBeforeTake(Request::RunControl));
}

bool AwaitPollAnswer(BoardSession& session, std::uint32_t pollsBefore) {
    const ExchangeScheduler& link = session.Link();
    const int rounds =
        PumpingWait(kAnswerRounds, kStepMs, [&] { return stopWanted || link.PollsAnswered() > pollsBefore; });
    return rounds < kAnswerRounds && !stopWanted;
}

} // namespace quorvel::tool
