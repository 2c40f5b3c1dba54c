// The one checker of lesson tasks: the pupil's program goes through the program check (the F5 check,
// without its pause), its image straight into a BoardMachine on the checker's own clock, and the task's
// script is played on it in board time as fast as the machine goes: no session, port or upload. The
// same program and task give the same verdict every time, on the desktop and in the page alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "language/program_check.h"
#include "language/program_source.h"
#include "protocol/status_recorder.h"
#include "task/task.h"

namespace quorvel {

struct CheckVerdict {
    int number       = 0; // the check's number in the task
    std::size_t line = 0; // its line in the task file
    bool passed      = false;
    bool reached     = false; // false: never judged (the program failed its check, or time ran out)
    std::string message;      // the teacher's message for the pupil
    std::string expected;     // what the check wants, e.g. "порт_1 = вкл в пределах 100 мс"
    std::string seen;         // what the board did, e.g. "порт_1 = выкл все 100 мс"
    std::int64_t atMs = 0;    // board time of the verdict, from the run's start
};

struct TaskVerdict {
    CheckMessage program; // the program check's message; the checks ran only when it passed
    std::vector<CheckVerdict> checks;
    std::int64_t endMs = 0; // board time at which the run ended
    // Every change of the board's status block over the run, timed from its start, as the virtual
    // board records it for the timeline (exact); at most recordCapacity, the first ones.
    std::vector<RecordedChange> record;
    bool recordCut = false; // more changes happened than the record holds

    std::size_t Passed() const;
    bool AllPassed() const { return program.passed && Passed() == checks.size(); }
    // The first check that did not pass; null when all did (or the program failed its check).
    const CheckVerdict* FirstFailed() const;
};

struct TaskRunOptions {
    bool record                = true;
    std::size_t recordCapacity = StatusRecorder::kDefaultCapacity;
};

// The program's lines (as a file or the editor gives them) against the task.
TaskVerdict CheckTask(const Task& task, const ProgramSource& program, const TaskRunOptions& options = {});

// The run's record into a recorder for the timeline, in place of what it held: each change at
// originMs plus its time, as the exact feed.
void ReplayRecord(const TaskVerdict& verdict, StatusRecorder& recorder, std::int64_t originMs = 0);

} // namespace quorvel
