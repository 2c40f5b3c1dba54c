// The board as a peer on the serial line: takes request frames, answers each as the board does, and
// keeps a BoardMachine. Fault injection lets tests make it misbehave. Thread-safe: one lock guards it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board/machine.h"

namespace quorvel {

struct BoardFaults {
    bool silent = false;             // answer nothing
    std::set<std::uint8_t> ignore{}; // codes left unanswered
    std::map<std::uint8_t, std::uint8_t>
        status{};                      // code -> status of its reply (the request is not carried out)
    int delayMs = 0;                   // every reply this late
    bool split  = false;               // every reply in two writes
    bool noise  = false;               // noise bytes (with stray 0x77) before every reply
    std::set<std::uint8_t> truncate{}; // replies cut off after a few bytes
    std::set<std::uint8_t> oversize{}; // replies whose length field exceeds any buffer
};

class BoardEmulator {
  public:
    // eepromFile: where "ППЗУ = записать" keeps the program; empty keeps it in memory.
    explicit BoardEmulator(std::string eepromFile = {});

    struct Exchange {
        std::vector<std::uint8_t> request; // one complete request frame
        std::vector<std::uint8_t> reply;   // its answer as sent on the line; empty when none is sent
    };
    // Takes received bytes; returns the requests they completed with their answers, in order.
    std::vector<Exchange> Receive(const std::uint8_t* data, std::size_t n);
    // Bytes held back as the start of a request not yet complete: never more than one frame's worth.
    std::size_t BufferedBytes() const;
    // Milliseconds until the running program's next word is due; -1 when no program runs.
    std::int64_t MsUntilNextWord(std::int64_t nowMs) const;

    void SetFaults(const BoardFaults& faults);
    BoardFaults Faults() const;

    // Runs the program up to nowMs (the caller's clock, milliseconds).
    void Advance(std::int64_t nowMs);
    void SetButton(int number, bool pressed);
    BoardState State() const;
    std::vector<CommandWord> Program() const;

    // Step by step, from the window rather than the line: the board's firmware has none of this, so
    // it never travels in a frame. Each takes the emulator's clock (SetClock) where it needs a time.
    LineStep StepLine();
    void SetBreakpoints(const std::vector<std::uint16_t>& steps);
    void SetRunTo(std::optional<std::uint16_t> step);
    void SetPace(std::int64_t lineMs);
    std::int64_t Pace() const;
    bool TakeStopBefore();
    std::optional<LineStep> TakePacedLine();

    // The status block as the board sends it.
    static std::vector<std::uint8_t> StatusBlock(const BoardState& state);

    // Learns every change of the status block as the machine makes it, timed by the machine's clock
    // (the one Advance is given): a word's change at the time the word was due, a request's or a
    // button's at the time it was taken. Setting a hook reports the state at once; an empty one stops.
    // The hook runs with the emulator locked, on the thread that made the change (the board's own,
    // or the one that pressed a button): it must not call the emulator.
    using ChangeHook = std::function<void(std::int64_t machineMs, const BoardStatus& status)>;
    void SetChangeHook(ChangeHook hook);
    // The clock of the thread that runs the board, read when another thread presses a button: the
    // words due by then run first, so the button's change takes its place among theirs. Empty: none.
    void SetClock(std::function<std::int64_t()> nowMs);

  private:
    std::vector<std::uint8_t> Answer(std::uint8_t code, const std::vector<std::uint8_t>& payload);
    std::uint8_t WriteEeprom();
    std::uint8_t EraseEeprom();
    void LoadEeprom();
    void ReportChange(std::int64_t atMs); // to the hook, if the block differs from the last reported
    void AdvanceTo(std::int64_t nowMs);

    mutable std::mutex lock_;
    BoardMachine machine_;
    BoardFaults faults_;
    std::vector<std::uint8_t> input_;
    std::string eepromFile_;
    std::vector<CommandWord> eepromMemory_;
    bool eepromMemoryValid_ = false;
    std::int64_t nowMs_     = 0;
    ChangeHook changeHook_;
    std::function<std::int64_t()> clock_;
    std::optional<BoardStatus> reported_; // the block the hook saw last
};

// The status block of a state, as the board sends it.
BoardStatus StatusOf(const BoardState& state);

// The frame the board sends: the request's header with its status, then payload and its checksum if any.
std::vector<std::uint8_t> BuildReplyFrame(std::uint8_t code, std::uint8_t status,
                                          const std::vector<std::uint8_t>& payload);

} // namespace quorvel
