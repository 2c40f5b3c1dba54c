// The virtual board's machine: its state, the effect of each command word, and running a program.
//
// Pace: words are taken one per millisecond of the machine's clock; a pause word holds the next word
// back for its time (пауза 1 s, пауза+ .. пауза+++++ 0.1 .. 0.5 s). The clock is whatever the caller
// passes to Advance, so tests run pauses without sleeping. Not thread-safe: the emulator locks it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "language/command_word.h"
#include "protocol/frame.h"

namespace quorvel {

struct SaveContainer {
    std::uint8_t value = 0;              // a saved byte: one port, А, В, the keys or the relays
    std::array<std::uint8_t, 7> ports{}; // all ports, saved together
};

struct BoardState {
    std::array<std::uint8_t, 7> ports{}; // порт_1..порт_7; bit 0 is порт_х.1
    std::uint8_t relays  = 0;            // bit 0 реле_1 .. bit 3 реле_4
    std::uint8_t keys    = 0;            // bit 0 ключ_1 .. bit 5 ключ_6
    std::uint8_t buttons = 0;            // bit 0 кн_1 .. bit 3 кн_4, set while pressed
    std::uint8_t sound   = 0;            // note code 1..14, 0 = silent
    std::uint8_t a       = 0;
    std::uint8_t b       = 0;
    std::array<SaveContainer, 2> saves{};
    std::uint16_t step    = 0;
    std::uint8_t runState = BoardStatus::kAtInitialState; // the run-state bits of the status block
};

class BoardMachine {
  public:
    static constexpr std::int64_t kWordMs = 1;

    const BoardState& State() const { return state; }
    const std::vector<CommandWord>& Program() const { return program; }

    // Executes one word at once, as a direct command. False (nothing changed) for a word that only
    // makes sense inside a program (pause, jump, return, condition) or that is not a command.
    bool ExecuteDirect(CommandWord word);

    // в Исходное, reset: the initial state, program kept, not running. The buttons stay as held.
    void BackToInitialState();
    void LoadProgram(std::vector<CommandWord> words); // also back to the initial state
    void Start(std::int64_t nowMs);
    void Stop();
    void SetButton(int number, bool pressed);

    // Runs the words that are due by nowMs. afterWord, if given, learns the time each word was due,
    // right after the word ran: the machine's exact record of when its state changed.
    using WordObserver = std::function<void(std::int64_t wordMs)>;
    void Advance(std::int64_t nowMs, const WordObserver& afterWord = {});
    // Milliseconds until the next word is due (0 when overdue); -1 when not running.
    std::int64_t MsUntilNextWord(std::int64_t nowMs) const {
        if (state.runState != BoardStatus::kRunning) return -1;
        return nextWordMs > nowMs ? nextWordMs - nowMs : 0;
    }

  private:
    bool ExecuteOutput(CommandWord word); // ports, relays, keys, sound, arithmetic, save, restore
    bool ConditionHolds(CommandWord word) const;
    std::int64_t RunWord(); // runs the word at step; returns how long until the next word

    BoardState state;
    std::vector<CommandWord> program;
    std::int64_t nextWordMs = 0;
    int lastJumpFrom        = -1; // index of the last executed jump; -1 before any
    // The step stays on a pause word while the pause lasts, so the status shows the pause as running.
    bool pausing = false;
};

} // namespace quorvel
