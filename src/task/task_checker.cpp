/*
 * Plays a task's script against a pupil's program in board time and writes down what the board
 * did. CheckTask prepares one verdict entry per check, passes the program through CheckProgram
 * and, if that accepts it, hands the image to a Run. There Play walks the steps, RunTo alone moves
 * the clock and the machine's words, Note records the states, and Judge settles a check by reading
 * values around a RunTo. They share one clock, so a check that waits also uses up the task's time
 * for the steps after it.
 */
#include "task/task_checker.h"

#include <algorithm>
#include <memory>

#include "board/emulator.h"
#include "board/machine.h"
#include "task/task_texts.h"

namespace quorvel {

std::size_t TaskVerdict::Passed() const {
    return static_cast<std::size_t>(
        std::count_if(checks.begin(), checks.end(), [](const CheckVerdict& c) { return c.passed; }));
}

// The pointer leads into this verdict's own checks, so it holds only while the verdict lives and
// the vector is unchanged.
const CheckVerdict* TaskVerdict::FirstFailed() const {
    if (!program.passed) return nullptr;
    for (const CheckVerdict& check : checks)
        if (!check.passed) return &check;
    return nullptr;
}

namespace {

// One play of the script on one machine. The clock is the checker's own: it moves from word to word
// (a word falls due once a millisecond at most, a pause holds the next one back), so a check sees
// every state the board went through, at the time the board went through it.
class Run {
  public:
    // Keeps references, not copies: all three must outlive the run.
    Run(const Task& played, const TaskRunOptions& how, TaskVerdict& into)
        : task(played), options(how), verdict(into) {}

    void Play(std::vector<CommandWord> words) {
        machine.LoadProgram(std::move(words));
        // With recording on, the state before the first step opens the record at time 0, even if
        // the script never starts the program.
        Note();
        for (const TaskStep& step : task.steps) {
            // A wait cut by the limit ends the script; the checks after it keep reached false, as
            // CheckTask made them.
            if (outOfTime) break;
            switch (step.kind) {
            case TaskStep::Kind::Start:
                machine.Start(now);
                RunTo(now, [] { return false; }); // its first word falls due at once
                break;
            case TaskStep::Kind::Press:
            case TaskStep::Kind::Release:
                machine.SetButton(step.button, step.kind == TaskStep::Kind::Press);
                // A button runs no word here, so a state it changes by itself has to be noted at
                // once.
                Note();
                break;
            case TaskStep::Kind::Wait:
                RunTo(now + step.ms, [] { return false; });
                break;
            case TaskStep::Kind::Check:
                // One index serves both vectors, so verdict.checks must already hold its entries
                // in the order of task.checks.
                Judge(task.checks[step.check], verdict.checks[step.check]);
                break;
            }
        }
        verdict.endMs = now;
    }

  private:
    // Runs the words due up to `until` one by one, and stops after the first word after which `done`
    // holds (true) or at `until` (false). The task's limit cuts it short.
    template <typename Done> bool RunTo(std::int64_t until, const Done& done) {
        const std::int64_t end = std::min(until, task.limitMs);
        for (;;) {
            const std::int64_t wait = machine.MsUntilNextWord(now);
            // A negative wait is taken as no word to come. A word due exactly at end still runs:
            // with end at 100, one due at 100 is played and one due at 101 is left for a later
            // call.
            if (wait < 0 || now + wait > end) break;
            now += wait;
            machine.Advance(now);
            Note();
            // The condition is asked only after a word, so a caller for whom it may hold already
            // has to test it first, as Judge and Blink do.
            if (done()) return true;
        }
        // The rest of the span passes without a word: a wait until 500 with the next word due at
        // 700 leaves the clock at 500.
        now = std::max(now, end);
        // Only a span reaching past the limit counts: at 59900 of 60000 ms a wait of 100 ends
        // normally, one of 101 sets the flag.
        if (end < until) outOfTime = true;
        return false;
    }

    void Note() {
        if (!options.record || verdict.recordCut) return;
        const BoardStatus status = StatusOf(machine.State());
        if (!verdict.record.empty() && verdict.record.back().status.bytes == status.bytes) return;
        // Tested after the comparison, so the cut is marked only when a real change is lost.
        // Nothing is added from then on, which keeps the record an unbroken beginning of the run.
        if (verdict.record.size() >= options.recordCapacity) {
            verdict.recordCut = true;
            return;
        }
        verdict.record.push_back({now, status, true});
    }

    int Value(const TaskTarget& target) const { return TargetValue(machine.State(), target); }

    std::string Shown(const TaskExpectation& e) const {
        if (e.target.object == TaskObject::End)
            return Value(e.target) != 0 ? "программа закончилась" : "программа ещё идёт";
        return TargetName(e.target) + " = " + ValueText(e.target, {Value(e.target), e.value.form});
    }

    void Judge(const TaskCheck& check, CheckVerdict& v) {
        const TaskExpectation& e = check.expectation;
        const std::int64_t from  = now;
        // Reads the machine anew at each call, so it can serve as RunTo's condition while the
        // board moves on.
        const auto holds         = [&] { return Value(e.target) == e.value.value; };
        const auto after         = [&] { return " через " + TimeText(now - from); };
        v.reached                = true;
        switch (e.kind) {
        case TaskExpectation::Kind::Now:
            v.passed = holds();
            v.seen   = Shown(e);
            break;
        case TaskExpectation::Kind::Within:
            if (holds()) {
                v.passed = true;
                v.seen   = Shown(e) + " сразу";
            } else if (RunTo(now + e.spanMs, holds)) {
                v.passed = true;
                v.seen   = Shown(e) + after();
            } else {
                v.seen = "за " + TimeText(e.spanMs) + " не дождались: " + Shown(e);
            }
            break;
        case TaskExpectation::Kind::Hold:
            // For Hold, RunTo waits for the value to break, so its true answer is the failure.
            if (!holds()) {
                v.seen = Shown(e) + " сразу";
            } else if (RunTo(now + e.spanMs, [&] { return !holds(); })) {
                v.seen = Shown(e) + after();
            } else {
                v.passed = true;
                v.seen   = Shown(e) + " все " + TimeText(e.spanMs);
            }
            break;
        case TaskExpectation::Kind::Blink:
            v.passed = Blink(e, v.seen);
            break;
        }
        v.atMs = now;
        // A check still unmet when the limit stopped the waiting counts as never judged, not as
        // failed by the program, and its text is replaced.
        if (outOfTime && !v.passed) {
            v.reached = false;
            v.seen = "не проверено: время задачи " + TimeText(task.limitMs) + " вышло";
        }
    }

    // The target's first switch on, then each time on and off, within the tolerance.
    bool Blink(const TaskExpectation& e, std::string& seen) {
        const auto on                = [&] { return Value(e.target) != 0; };
        const auto off               = [&] { return !on(); };
        const std::int64_t tolerance = e.toleranceMs;
        const std::int64_t from      = now;
        // One whole period and the tolerance: for 500 on, 500 off and 20, the first switch on must
        // come within 1020 ms, whatever point of the cycle the check begins in.
        const std::int64_t firstBy   = now + e.onMs + e.offMs + tolerance;
        // An on already under way began at an unknown time and cannot be measured, so it is left
        // to run out first. Both waits share one deadline.
        if (on() && !RunTo(firstBy, off)) {
            seen = "не выключается: вкл уже " + TimeText(now - from);
            return false;
        }
        if (!RunTo(firstBy, on)) {
            seen = "не включается за " + TimeText(now - from);
            return false;
        }
        std::int64_t shortest[2] = {INT64_MAX, INT64_MAX}, longest[2] = {0, 0};
        for (int time = 1; time <= e.times; ++time) {
            // Each half: on, then off.
            for (int half = 0; half < 2; ++half) {
                const std::int64_t want  = half == 0 ? e.onMs : e.offMs;
                const char* state        = half == 0 ? "вкл" : "выкл";
                // RunTo stopped at the word that switched the target, so each half begins exactly
                // where the one before it ended.
                const std::int64_t began = now;
                // The upper bound is the wait's deadline and the lower one is tested below: 500
                // with a tolerance of 20 accepts 480 to 520. Each off half, the last one too, ends
                // only when the target goes on again.
                const bool ended =
                    half == 0 ? RunTo(began + want + tolerance, off) : RunTo(began + want + tolerance, on);
                const std::int64_t length = now - began;
                if (!ended) {
                    seen = Ordinal(time) + " раз " + state + " дольше " + TimeText(want + tolerance);
                    return false;
                }
                if (length < want - tolerance) {
                    seen = Ordinal(time) + " раз " + state + " " + TimeText(length);
                    return false;
                }
                shortest[half] = std::min(shortest[half], length);
                longest[half]  = std::max(longest[half], length);
            }
        }
        const auto range = [&](int half) {
            return shortest[half] == longest[half]
                       ? TimeText(shortest[half])
                       : std::to_string(shortest[half]) + "-" + TimeText(longest[half]);
        };
        seen = "вкл " + range(0) + ", выкл " + range(1) + ", " + std::to_string(e.times) + " раз";
        return true;
    }

    const Task& task;
    const TaskRunOptions& options;
    TaskVerdict& verdict;
    BoardMachine machine;
    std::int64_t now = 0;
    bool outOfTime   = false;
};

} // namespace

TaskVerdict CheckTask(const Task& task, const ProgramSource& program, const TaskRunOptions& options) {
    TaskVerdict verdict;
    // Filled before the program is checked, so a refused program still gives an entry for each
    // check, with its expected text.
    for (const TaskCheck& check : task.checks)
        verdict.checks.push_back({check.number,
                                  check.line,
                                  false,
                                  false,
                                  check.message,
                                  ExpectationText(check.expectation),
                                  {},
                                  0});
    auto checked    = std::make_unique<CheckedProgram>();
    verdict.program = CheckProgram(program.Lines(), *checked);
    if (!verdict.program.passed) {
        for (CheckVerdict& check : verdict.checks) check.seen = "не проверено: программа не прошла проверку";
        return verdict;
    }
    // Only the first imageWordCount words of the image are played. The run writes into verdict
    // through its reference.
    Run(task, options, verdict)
        .Play({checked->programImage.begin(), checked->programImage.begin() + checked->imageWordCount});
    return verdict;
}

void ReplayRecord(const TaskVerdict& verdict, StatusRecorder& recorder, std::int64_t originMs) {
    // The old content goes and the exact feed is set before the first entry. With originMs 5000, a
    // change at 250 is recorded at 5250.
    recorder.Clear();
    recorder.SetExactFeed(true);
    for (const RecordedChange& change : verdict.record)
        recorder.RecordExact(originMs + change.timeMs, change.status);
}

} // namespace quorvel
