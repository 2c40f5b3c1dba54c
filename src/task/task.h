// A lesson task as the reader gives it: the title and text a pupil reads, the starter program, and the
// script that the checker plays on the board: actions (start, a button, a wait) and numbered checks of
// what the board shows, each with the teacher's message for the pupil. Every time is board time in
// milliseconds, so the same program meets the same script the same way on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// Long enough for a lesson's longest show (a traffic light's few cycles), short enough that a folder
// of thirty programs that never end is judged at once.
inline constexpr std::int64_t kDefaultTaskLimitMs = 60'000;
inline constexpr std::int64_t kMaxTaskLimitMs     = 600'000;
// A pause is one word longer than its time, and so is each command between the switches: a 0.5 s
// pause blinks at 501-502 ms. A wrong pause is off by 100 ms at least (the shortest one).
inline constexpr std::int64_t kDefaultBlinkToleranceMs = 20;
inline constexpr int kMaxBlinkTimes                    = 1000;

// What a check looks at on the board.
enum class TaskObject : std::uint8_t {
    Port,     // порт_N, all eight lines as one value
    PortLine, // порт_N.L
    Relay,    // реле_N
    Key,      // ключ_N
    Sound,    // звук: the note's code, 0 silent
    VarA,     // А
    VarB,     // В
    End,      // конец: the program has run past its last word
};

struct TaskTarget {
    TaskObject object = TaskObject::Port;
    int number        = 0; // the port, relay or key; 0 for the rest
    int line          = 0; // a port's line 1..8 (PortLine)
};

// How the teacher wrote a value, so that what the board showed is written back the same way.
enum class ValueForm : std::uint8_t {
    Number, // 0..255, or 1 / 0 for a line
    Bits,   // eight digits, the first one line 1
    OnOff,  // вкл / выкл
    Note,   // a note's name
};

struct TaskValue {
    int value      = 0;
    ValueForm form = ValueForm::Number;
};

struct TaskExpectation {
    enum class Kind : std::uint8_t {
        Now,    // the value is there at this moment
        Within, // the value comes within spanMs
        Hold,   // the value is there and stays for spanMs
        Blink,  // the target goes on for onMs and off for offMs, times times over
    };
    Kind kind = Kind::Now;
    TaskTarget target;
    TaskValue value; // not for Blink nor End
    std::int64_t spanMs = 0;
    std::int64_t onMs = 0, offMs = 0;
    std::int64_t toleranceMs = kDefaultBlinkToleranceMs;
    int times                = 0;
};

struct TaskCheck {
    int number       = 0; // as the file numbers it: 1, 2, ...
    std::size_t line = 0; // the line of its number in the task file
    std::string message;  // for the pupil, UTF-8
    TaskExpectation expectation;
};

struct TaskStep {
    enum class Kind : std::uint8_t { Start, Press, Release, Wait, Check };
    Kind kind         = Kind::Start;
    std::size_t line  = 0;
    int button        = 0; // 1..4 for Press and Release
    std::int64_t ms   = 0; // for Wait
    std::size_t check = 0; // index into Task::checks for Check
};

struct Task {
    std::string title;
    std::vector<std::string> text;    // the lines the pupil reads, UTF-8
    std::vector<std::string> starter; // the program the pupil starts from, UTF-8 lines; may be empty
    std::int64_t limitMs = kDefaultTaskLimitMs;
    std::vector<TaskStep> steps;
    std::vector<TaskCheck> checks;
};

} // namespace quorvel
