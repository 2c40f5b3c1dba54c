// A board session on a clock the test moves: the manual loop, the exchange cycle from its timer, and a
// board emulator on a line inside the test (no pseudo-terminal, no thread), its trace timed by the same
// clock. The board starts with the clock, so a frame's time in the trace is the loop's time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/emulator.h"
#include "board/line_server.h"
#include "board/trace.h"
#include "link/board_session.h"
#include "link_harness.h"
#include "manual_loop.h"

namespace quorvel::test {

inline constexpr const char* kBoardLine = "board";

// The times (ms of the loop) of the requests with the given code that the board received.
inline std::vector<std::int64_t> RequestTimes(const FrameTrace& trace, int code) {
    std::vector<std::int64_t> times;
    for (const TraceEntry& e : trace.Entries())
        if (e.received && e.Code() == code) times.push_back(e.ms);
    return times;
}

// Requests other than the polls, as (time, code).
inline std::vector<std::pair<std::int64_t, int>> CommandsSent(const FrameTrace& trace) {
    std::vector<std::pair<std::int64_t, int>> sent;
    for (const TraceEntry& e : trace.Entries())
        if (e.received && e.Code() != rqStatus) sent.emplace_back(e.ms, e.Code());
    return sent;
}

// What the session showed, with when (ms of the loop).
struct TimedView : RecordingView {
    void ShowPortState(const std::string& portName, PortState state) override {
        RecordingView::ShowPortState(portName, state);
        stateTimes.push_back(MainEventLoop().NowMs());
    }
    void PortRetryEnded(bool reopened) override { retries.emplace_back(MainEventLoop().NowMs(), reopened); }

    std::vector<std::int64_t> stateTimes; // of portStates
    std::vector<std::pair<std::int64_t, bool>> retries;
};

struct ClockedLink {
    explicit ClockedLink(bool fixedPauses = true)
        : session(view, program, {.fixedPauses = fixedPauses, .timerCycle = true}) {}
    ~ClockedLink() {
        if (!session.Closed()) Close();
    }

    std::int64_t Now() const { return loop->NowMs(); }
    void Advance(std::int64_t ms) { loop->Advance(ms); }
    bool RunUntil(const std::function<bool()>& done, std::int64_t limitMs = 60000) {
        return loop->RunUntil(done, limitMs);
    }

    // The board's line is pulled out (the open port is lost) or plugged in again, its trace starting anew
    // with its clock.
    void Unplug() { board.reset(); }
    void Plug() {
        trace.Clear();
        board = std::make_unique<LineBoardServer>(emulator, trace, kBoardLine);
    }

    // The session's operations, run to their end on the clock.
    bool Open(const std::string& name = kBoardLine) {
        bool ended = false;
        session.OpenPort(name, [&ended](bool) { ended = true; });
        RunUntil([&ended] { return ended; });
        return session.PortOpen();
    }
    void Close() {
        bool ended = false;
        session.Close([&ended] { ended = true; });
        RunUntil([&ended] { return ended; });
    }
    // bytes: CP1251.
    ConsoleOutcome Console(std::string_view bytes) {
        std::optional<ConsoleOutcome> outcome;
        session.RunConsoleLine(bytes, false, {}, [&outcome](const ConsoleOutcome& ended) { outcome = ended; });
        RunUntil([&outcome] { return outcome.has_value(); });
        return outcome.value_or(ConsoleOutcome{});
    }

    UploadOutcome Upload(bool dialogPauses, std::vector<std::string>* memo = nullptr) {
        std::optional<UploadOutcome> outcome;
        session.Upload({.started      = {},
                        .memoLine     = [memo](std::string_view line) { if (memo) memo->emplace_back(line); },
                        .done         = [&outcome](UploadOutcome ended) { outcome = ended; },
                        .dialogPauses = dialogPauses});
        RunUntil([&outcome] { return outcome.has_value(); });
        return outcome.value_or(UploadOutcome::NoLink);
    }

    // One transaction of the test's own beside the session's, to its end.
    Outcome Transact(Request request, const Waits& waits, CommandWord word = 0) {
        Transaction transaction(scheduler);
        const int listener = scheduler.OnProgress([&transaction] { transaction.Poke(); });
        std::optional<Outcome> outcome;
        transaction.Start(request, waits, word, [&outcome](const Outcome& ended) { outcome = ended; });
        RunUntil([&outcome] { return outcome.has_value(); });
        scheduler.RemoveProgressListener(listener);
        return outcome.value_or(Outcome{});
    }

    ManualLoopScope loop; // first: everything below sets its timers on it
    BoardEmulator emulator;
    FrameTrace trace;
    std::unique_ptr<LineBoardServer> board = std::make_unique<LineBoardServer>(emulator, trace, kBoardLine);
    TimedView view;
    CheckedProgram program;
    BoardSession session;
    ExchangeScheduler& scheduler = session.Link();
};

} // namespace quorvel::test
