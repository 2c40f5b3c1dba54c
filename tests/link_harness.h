// A link as the main window holds it (scheduler + port owner), a view that records what it is shown,
// and a virtual board served on a pseudo-terminal with its trace.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/emulator.h"
#include "board/server.h"
#include "board/trace.h"
#include "board/virtual_board.h"
#include "link/board_session.h"
#include "link/transaction.h"
#include "platform/main_thread.h"

namespace quorvel::test {

struct RecordingView : LinkView {
    // As the window's status bar words it.
    void ShowPortState(const std::string& portName, PortState state) override {
        const char* words[] = {" - открываю...", " - ОК", " - ошибка"};
        portStates.push_back("Порт " + portName + words[static_cast<int>(state)]);
    }
    void ErrorBeep() override { ++beeps; }
    void ShowMessageBox(const std::string& text) override { messages.push_back(text); }
    void ShowEepromError() override { ++eepromErrors; }

    std::vector<std::string> portStates;
    std::vector<std::string> messages;
    int beeps = 0;
    int eepromErrors = 0;
};

// Codes of the requests the board received so far.
inline std::vector<int> Requests(const FrameTrace& trace) {
    std::vector<int> codes;
    for (const TraceEntry& e : trace.Entries())
        if (e.received) codes.push_back(e.Code());
    return codes;
}

// Pumps the main thread's messages until pred holds or the time is up, looking at the loop's timers
// every millisecond, so the link's operations keep their times.
inline bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        ProcessMessages();
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return pred();
        SleepServingHandOffs(1, pred);
    }
}

inline void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

// The session's operations, run to their end with the loop pumped meanwhile.
inline bool OpenPort(BoardSession& session, const std::string& name) {
    bool ended = false;
    session.OpenPort(name, [&ended](bool) { ended = true; });
    PumpUntil([&ended] { return ended; }, 20000);
    return session.PortOpen();
}

inline void SetExchangeEnabled(BoardSession& session, bool on) {
    bool ended = false;
    session.SetExchangeEnabled(on, [&ended] { ended = true; });
    PumpUntil([&ended] { return ended; }, 5000);
}

inline void Close(BoardSession& session) {
    bool ended = false;
    session.Close([&ended] { ended = true; });
    PumpUntil([&ended] { return ended; }, 20000);
}

inline UploadOutcome Upload(BoardSession& session, std::vector<std::string>* memo = nullptr,
                            bool dialogPauses = false) {
    std::optional<UploadOutcome> outcome;
    session.Upload({.started      = {},
                    .memoLine     = [memo](std::string_view line) { if (memo) memo->emplace_back(line); },
                    .done         = [&outcome](UploadOutcome ended) { outcome = ended; },
                    .dialogPauses = dialogPauses});
    PumpUntil([&outcome] { return outcome.has_value(); }, 20000);
    return outcome.value_or(UploadOutcome::NoLink);
}

inline ConsoleOutcome ConsoleLine(BoardSession& session, std::string_view bytes) {
    std::optional<ConsoleOutcome> outcome;
    session.RunConsoleLine(bytes, false, {}, [&outcome](const ConsoleOutcome& ended) { outcome = ended; });
    PumpUntil([&outcome] { return outcome.has_value(); }, 20000);
    return outcome.value_or(ConsoleOutcome{});
}

// One transaction on the link, to its end (the session's own transactions are its console's and
// upload's; a test may run one of its own beside them).
inline Outcome Transact(ExchangeScheduler& link, Request request, const Waits& waits, CommandWord word = 0) {
    Transaction transaction(link);
    const int listener = link.OnProgress([&transaction] { transaction.Poke(); });
    std::optional<Outcome> outcome;
    transaction.Start(request, waits, word, [&outcome](const Outcome& ended) { outcome = ended; });
    PumpUntil([&outcome] { return outcome.has_value(); }, 60000);
    link.RemoveProgressListener(listener);
    return outcome.value_or(Outcome{});
}

// A board session as the window holds it, with a folder of its own for the virtual board's EEPROM.
struct Link {
    Link() {
        std::filesystem::create_directories(directory);
        session.AttachBoard(board);
    }
    ~Link() {
        Close(session);
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    const std::string directory = (std::filesystem::temp_directory_path() /
                                   ("quorvel-link-" + std::to_string(::getpid()) + "-" + std::to_string(Serial())))
                                      .string() + "/";
    RecordingView view;
    CheckedProgram program;
    VirtualBoard board{directory + kVirtualEepromFile}; // attached at the start, as a front end does
    BoardSession session{view, program, SessionOptions{}};
    ExchangeScheduler& scheduler = session.Link();

  private:
    static int Serial() {
        static int n = 0;
        return ++n;
    }
};

// A board on a USB adapter that can be pulled out and plugged in again: its stable name is a symbolic
// link (as under /dev/serial/by-id) that goes with the device and comes back pointing at the new one.
struct PluggableBoard {
    explicit PluggableBoard(std::string stableName) : link(std::move(stableName)) { Plug(); }
    ~PluggableBoard() { Unplug(); }

    bool Plug() {
        server = BoardServer::Start(emulator, trace);
        ::unlink(link.c_str());
        return server && ::symlink(server->DevicePath().c_str(), link.c_str()) == 0;
    }
    // The device vanishes: the port on it hangs up, and its name is gone.
    void Unplug() {
        ::unlink(link.c_str());
        server.reset();
    }

    const std::string link;
    BoardEmulator emulator;
    FrameTrace trace;
    std::unique_ptr<BoardServer> server; // last: stopped before the emulator and trace go
};

} // namespace quorvel::test
