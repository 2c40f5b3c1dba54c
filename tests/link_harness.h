// A link as the main window holds it (scheduler + port owner), a view that records what it is shown,
// and a virtual board served on a pseudo-terminal with its trace.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/emulator.h"
#include "board/server.h"
#include "board/trace.h"
#include "board/virtual_board.h"
#include "link/board_session.h"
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

// A board session as the window holds it, with a folder of its own for the virtual board's EEPROM.
struct Link {
    Link() { std::filesystem::create_directories(directory); }
    ~Link() {
        session.Close();
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    const std::string directory = (std::filesystem::temp_directory_path() /
                                   ("quorvel-link-" + std::to_string(::getpid()) + "-" + std::to_string(Serial())))
                                      .string() + "/";
    RecordingView view;
    CheckedProgram program;
    BoardSession session{view, program, SessionOptions{.programDirectory = directory}};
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

// Pumps the main thread's messages in 5 ms steps until pred holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (pred()) return true;
        SleepMs(5);
        ProcessMessages();
    }
    return pred();
}

inline void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

} // namespace quorvel::test
