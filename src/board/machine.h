// The virtual board's machine: its state, the effect of each command word, and running a program.
//
// Pace: words are taken one per millisecond of the machine's clock; a pause word holds the next word
// back for its time (пауза 1 s, пауза+ .. пауза+++++ 0.1 .. 0.5 s). The clock is whatever the caller
// passes to Advance, so tests run pauses without sleeping. Not thread-safe: the emulator locks it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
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

// What one line of the program did when it was stepped: its words (a conditional line has two: the
// condition, then the command it guards) and how it went.
struct LineStep {
    enum class Kind : std::uint8_t {
        Ran,          // the command ran (output, arithmetic, save, jump, return)
        Skipped,      // a condition that did not hold: the command was skipped
        PauseSkipped, // a pause, stepped over at once: skippedMs is its time, not waited
        Ended,        // past the last word: nothing ran, the program is over
    };
    Kind kind              = Kind::Ended;
    std::uint16_t step     = 0; // the line's first word
    bool conditional       = false;
    CommandWord condition  = 0; // when conditional
    CommandWord word       = 0; // the command (0 when there was none)
    std::int64_t skippedMs = 0;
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
    // Runs the next line at once and leaves the program stopped there (Старт goes on from it). A
    // pause is stepped over without its wait; a pause under way ends.
    LineStep StepLine();
    // Word indexes a run stops before (the first words of the lines marked); the run then stands
    // stopped with the word still to run. Starting again at a mark runs it.
    void SetBreakpoints(const std::vector<std::uint16_t>& steps);
    // A stop before this word, once: run to the cursor. Empty clears it.
    void SetRunTo(std::optional<std::uint16_t> step);
    // The pace of a slow run: every line, a pause too, takes lineMs of the clock; 0 is the board's
    // own pace.
    void SetPace(std::int64_t lineMs);
    std::int64_t Pace() const { return paceMs; }
    // True once after a run stopped before a marked word or the run-to word.
    bool TakeStopBefore();
    // The line a slow run ran last, once: what the learner is told it did (nothing at the board's own
    // pace, whose lines go by too fast to read).
    std::optional<LineStep> TakePacedLine() { return std::exchange(pacedLine, std::nullopt); }

    // Milliseconds until the next word is due (0 when overdue); -1 when not running.
    std::int64_t MsUntilNextWord(std::int64_t nowMs) const {
        if (state.runState != BoardStatus::kRunning) return -1;
        return nextWordMs > nowMs ? nextWordMs - nowMs : 0;
    }

  private:
    bool ExecuteOutput(CommandWord word); // ports, relays, keys, sound, arithmetic, save, restore
    bool ConditionHolds(CommandWord word) const;
    std::int64_t RunWord();                    // runs the word at step; returns how long until the next word
    std::int64_t RunCommand(CommandWord word); // a word that is no condition, at step
    LineStep RunLine();                        // StepLine without touching the run state
    bool StopsBefore();                        // a mark (or the run-to word) is next: stop there

    BoardState state;
    std::vector<CommandWord> program;
    std::int64_t nextWordMs = 0;
    int lastJumpFrom        = -1; // index of the last executed jump; -1 before any
    // The step stays on a pause word while the pause lasts, so the status shows the pause as running.
    bool pausing = false;
    std::vector<bool> marked; // by word index
    std::optional<std::uint16_t> runTo;
    std::optional<std::uint16_t> resumedAt; // the word a start went on from: its mark is passed
    std::int64_t paceMs = 0;
    bool stoppedBefore  = false;
    std::optional<LineStep> pacedLine;
};

} // namespace quorvel
