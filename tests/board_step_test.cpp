// Step by step on the virtual board's machine: one line a step (a conditional line's two words
// together, a pause stepped over), marks a run stops before, the run to a word, the slow pace, and the
// plain words that say what each step did. Driven by the machine's clock, no sleeping.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/emulator.h"
#include "board/machine.h"
#include "board/step_description.h"
#include "language/program_check.h"
#include "language/program_source.h"

namespace quorvel {
namespace {

// The program's words in run order with a parallel line number for each, so one index, the
// machine's step, serves both vectors. A conditional line takes two neighbouring words with the
// same line number; a label or a comment line takes none.
struct Compiled {
    std::vector<CommandWord> words;
    std::vector<std::uint16_t> lines; // the source line of every word
};

// Only the first imageWordCount entries of the checker's arrays are copied. LineAt and the step
// loop tell the program's end from the size of lines, so no unused tail may get in. A failed check
// is reported but does not end the calling test.
Compiled Compile(const std::vector<std::string>& utf8) {
    auto program               = std::make_unique<CheckedProgram>();
    const CheckMessage message = CheckProgram(ProgramSource::FromUtf8Lines(utf8).Lines(), *program);
    EXPECT_TRUE(message.passed) << message.text;
    const auto n = program->imageWordCount;
    return {{program->programImage.begin(), program->programImage.begin() + n},
            {program->wordLine.begin(), program->wordLine.begin() + n}};
}

// The line the board stands at: that of its next word; 0 past the end.
int LineAt(const Compiled& c, const BoardState& s) {
    // Source lines count from 1, which leaves 0 free to mean the end: after four steps of a
    // four-word program the step is 4, equal to the size, and the answer is 0.
    return s.step < c.lines.size() ? c.lines[s.step] : 0;
}

// What must hold right after one step. The step counts words, not lines, so it moves by two over a
// conditional line. The table fills these fields by position, so their order matters.
struct AfterStep {
    int step;
    std::uint8_t port1, port2, a, b;
    int line; // the line to run next
    std::string said;
};

// The steps run one after another on one machine, so each row builds on the state the row before
// it left.
struct StepCase {
    const char* name;
    std::vector<std::string> program;
    std::vector<AfterStep> steps;
};

TEST(BoardStepTest, EachStepRunsOneLine) {
    const StepCase cases[] = {
        {"plain lines, a pause stepped over",
         {"порт_1 = вкл", "пауза", "порт_2.3 = 1", "порт_1 = выкл"},
         {{1, 0xFF, 0, 0, 0, 2, "порт_1 = вкл: все линии порта 1 включены"},
          {2, 0xFF, 0, 0, 0, 3, "пауза: пауза 1,0 с пропущена, без ожидания"},
          {3, 0xFF, 0x04, 0, 0, 4, "порт_2.3 = 1: линия 3 порта 2 включена"},
          {4, 0x00, 0x04, 0, 0, 0, "порт_1 = выкл: все линии порта 1 выключены"},
          {4, 0x00, 0x04, 0, 0, 0, "программа закончилась"}}},
        {"a conditional line's two words together, held or skipped",
         {"А=1", "если А==1 тогда порт_1 = вкл", "если А==2 тогда порт_2 = вкл // никогда",
          "если кн_1==выкл тогда пауза+++"},
         {{1, 0, 0, 1, 0, 2, "А=1: А = 1"},
          {3, 0xFF, 0, 1, 0, 3, "если А==1 тогда порт_1 = вкл: условие выполнено: все линии порта 1 включены"},
          {5, 0xFF, 0, 1, 0, 4, "если А==2: условие не выполнено, команда пропущена"},
          {7, 0xFF, 0, 1, 0, 0, "если кн_1==выкл тогда пауза+++: условие выполнено: пауза 0,3 с пропущена, без ожидания"}}},
        {"a loop: the jump is a line of its own",
         {"// счёт", "метка_1:", "В=В+2", "переход метка_1"},
         {{1, 0, 0, 0, 2, 4, "В=В+2: В увеличена на 2"},
          {0, 0, 0, 0, 2, 3, "переход метка_1: переход: программа продолжается с метки"},
          {1, 0, 0, 0, 4, 4, "В=В+2: В увеличена на 2"}}},
    };
    for (const StepCase& c : cases) {
        const Compiled program = Compile(c.program);
        BoardMachine m;
        m.LoadProgram(program.words);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const AfterStep& want = c.steps[i];
            // Taken before StepLine moves it: the description needs the text of the line that ran,
            // not of the one to run next.
            const std::uint16_t from = m.State().step;
            const LineStep line      = m.StepLine();
            const BoardState& s      = m.State();
            // Line numbers start at 1 and the program's strings at 0, hence the minus one. A step
            // taken past the last word has no source line and passes an empty text.
            const std::string lineText =
                from < program.lines.size() ? c.program[program.lines[from] - 1] : std::string();
            const std::string where = std::string(c.name) + ", step " + std::to_string(i + 1);
            EXPECT_EQ(s.step, want.step) << where;
            EXPECT_EQ(s.ports[0], want.port1) << where;
            EXPECT_EQ(s.ports[1], want.port2) << where;
            EXPECT_EQ(s.a, want.a) << where;
            EXPECT_EQ(s.b, want.b) << where;
            EXPECT_EQ(LineAt(program, s), want.line) << where;
            EXPECT_EQ(s.runState, BoardStatus::kStopped) << where << ": Старт goes on from here";
            EXPECT_EQ(DescribeLineStep(lineText, line), want.said) << where;
        }
    }
}

// The Start after the steps must not go back to the first word: from there the one-second pause
// would hold the run until about 1600 ms, and port 3 would still be off at 601.
TEST(BoardStepTest, AStepEndsAPauseUnderWayAndStartGoesOnFromTheStep) {
    const Compiled program = Compile({"порт_1 = вкл", "пауза", "порт_2 = вкл", "порт_3 = вкл"});
    BoardMachine m;
    m.LoadProgram(program.words);
    m.Start(0);
    m.Advance(500); // half way through the pause
    m.Stop();
    const LineStep pause = m.StepLine();
    EXPECT_EQ(pause.kind, LineStep::Kind::PauseSkipped);
    EXPECT_EQ(LineAt(program, m.State()), 3);
    m.StepLine();
    EXPECT_EQ(m.State().ports[1], 0xFF);
    m.Start(600);
    m.Advance(601);
    EXPECT_EQ(m.State().ports[2], 0xFF);
}

// A program counting in a loop: a mark on "А=А+1" stops every round before it.
TEST(BoardStepTest, AMarkStopsBeforeItsWordEveryRoundAndStartPassesIt) {
    const Compiled program = Compile({"метка_1:", "порт_1 = А", "А=А+1", "пауза+", "переход метка_1"});
    BoardMachine m;
    m.LoadProgram(program.words);
    m.SetBreakpoints({1}); // "А=А+1", the second word
    m.Start(0);
    m.Advance(50);
    EXPECT_EQ(m.State().runState, BoardStatus::kStopped);
    EXPECT_EQ(LineAt(program, m.State()), 3);
    EXPECT_EQ(m.State().a, 0) << "stopped before the marked word";
    // Asking also clears the answer, so a second call with no new stop between gives false.
    EXPECT_TRUE(m.TakeStopBefore());
    EXPECT_FALSE(m.TakeStopBefore()) << "told once";
    // Each Start sets out from the marked word and has to run it, or the machine would stop again
    // at once. In round 1 А becomes 1, the pause is still on at 50 ms and over by 150, the jump
    // leads back, port 1 takes the 1, and the mark stops the run with А still 1.
    for (std::uint8_t round = 1; round <= 3; ++round) {
        const std::int64_t t = 1000 * round;
        m.Start(t);
        m.Advance(t + 50);
        EXPECT_EQ(m.State().runState, BoardStatus::kRunning) << "in the pause, round " << int(round);
        m.Advance(t + 150);
        EXPECT_EQ(m.State().runState, BoardStatus::kStopped) << "round " << int(round);
        EXPECT_EQ(m.State().a, round);
        EXPECT_EQ(m.State().ports[0], round) << "the port took А before the stop";
        EXPECT_TRUE(m.TakeStopBefore());
    }
    // Marks cleared: the loop runs on.
    m.SetBreakpoints({});
    m.Start(5000);
    m.Advance(6000);
    EXPECT_EQ(m.State().runState, BoardStatus::kRunning);
    // A new program takes its own marks; the old ones are gone.
    m.LoadProgram(program.words);
    m.Start(0);
    m.Advance(50);
    EXPECT_EQ(m.State().runState, BoardStatus::kRunning);
}

// The mark takes effect when the pause has run its full time: at 999 ms the board still runs, at
// 1000 it stands before word 1 with port 1 still off.
TEST(BoardStepTest, AMarkAfterAPauseEndsThePauseThere) {
    const Compiled program = Compile({"пауза", "порт_1 = вкл"});
    BoardMachine m;
    m.LoadProgram(program.words);
    m.SetBreakpoints({1});
    m.Start(0);
    m.Advance(999);
    EXPECT_EQ(m.State().runState, BoardStatus::kRunning);
    m.Advance(1000);
    EXPECT_EQ(m.State().runState, BoardStatus::kStopped);
    EXPECT_EQ(LineAt(program, m.State()), 2);
    EXPECT_EQ(m.State().ports[0], 0);
    m.Start(2000);
    // No time has passed since Start, yet the marked word runs: a word that is due runs at the
    // very millisecond of the start.
    m.Advance(2000);
    EXPECT_EQ(m.State().ports[0], 0xFF);
}

// Words are А=А+1, В=В+1 and the jump, so a stop before word 1 leaves А at 1 and В at 0.
TEST(BoardStepTest, RunToAWordStopsThereOnce) {
    const Compiled program = Compile({"метка_1:", "А=А+1", "В=В+1", "переход метка_1"});
    BoardMachine m;
    m.LoadProgram(program.words);
    m.SetRunTo(1); // "В=В+1"
    m.Start(0);
    m.Advance(100);
    EXPECT_EQ(m.State().runState, BoardStatus::kStopped);
    EXPECT_EQ(LineAt(program, m.State()), 3);
    EXPECT_EQ(m.State().a, 1);
    EXPECT_EQ(m.State().b, 0);
    // This run starts on word 1 itself and must pass it; with the run-to used up, nothing else in
    // the endless loop stops it.
    m.Start(200);
    m.Advance(300);
    EXPECT_EQ(m.State().runState, BoardStatus::kRunning) << "only once";
    // в Исходное forgets a run-to not reached.
    m.BackToInitialState();
    // The run-to is set after loading and then dropped by the reset. The program itself outlasts
    // the reset, since Start runs it without another load.
    m.LoadProgram(program.words);
    m.SetRunTo(1);
    m.BackToInitialState();
    m.Start(0);
    m.Advance(100);
    EXPECT_EQ(m.State().runState, BoardStatus::kRunning);
}

TEST(BoardStepTest, TheSlowPaceGivesEveryLineOneInterval) {
    const Compiled program = Compile({"порт_1 = вкл", "пауза", "если А==0 тогда порт_2 = вкл", "порт_3 = вкл"});
    BoardMachine m;
    m.LoadProgram(program.words);
    m.SetPace(500); // 2 lines a second
    m.Start(0);
    // Each row gives a time, the line to run next and whether ports 2 and 3 are fully on. The
    // times just before a boundary, 499 and 1499, show that nothing moves early.
    const struct {
        std::int64_t ms;
        int line;
        bool port2, port3;
    } rows[] = {{0, 2, false, false}, {499, 2, false, false}, {500, 3, false, false},
                {1000, 4, true, false}, {1499, 4, true, false}, {1500, 0, true, true}};
    for (const auto& r : rows) {
        m.Advance(r.ms);
        EXPECT_EQ(LineAt(program, m.State()), r.line) << r.ms << " ms";
        EXPECT_EQ(m.State().ports[1] == 0xFF, r.port2) << r.ms << " ms";
        EXPECT_EQ(m.State().ports[2] == 0xFF, r.port3) << r.ms << " ms";
    }
    // At 1500 the last line has run and no line is left; the stopped state is looked at one
    // interval later.
    m.Advance(2000);
    EXPECT_EQ(m.State().runState, BoardStatus::kStopped) << "the end";
    m.SetPace(0);
    EXPECT_EQ(m.Pace(), 0);
}

// The emulator steps on its own clock and reports the step's change to its watcher.
TEST(BoardStepTest, TheEmulatorReportsAStepAtItsClock) {
    BoardEmulator board;
    std::int64_t now = 40;
    // The clock reads now by reference, so assigning to the variable moves the emulator's time.
    board.SetClock([&] { return now; });
    std::vector<std::int64_t> changes;
    board.SetChangeHook([&](std::int64_t ms, const BoardStatus&) { changes.push_back(ms); });
    now = 70;
    board.StepLine(); // no program: the end, stopped
    EXPECT_EQ(board.State().runState, BoardStatus::kStopped);
    // The first report carries 40, the time at which the hook was set, and the second 70, the time
    // of the step. A step with no program to run is reported too.
    EXPECT_EQ(changes, (std::vector<std::int64_t>{40, 70}));
}

// DescribeCommand gets the bare word without its source text, so the port, line, note or amount it
// names has to come from the word alone.
TEST(BoardStepTest, DescriptionsOfEveryFamily) {
    const struct {
        const char* line;
        const char* said;
    } rows[] = {
        {"порт = вкл", "все линии всех портов включены"},
        {"порт_4 = 00110011", "линии порта 4 = 00110011"},
        {"порт_2.8 = 0", "линия 8 порта 2 выключена"},
        {"реле_3 = вкл", "реле 3 включено"},
        {"ключ_6 = выкл", "ключ 6 выключен"},
        {"звук = Соль", "звучит нота Соль"},
        {"звук = выкл", "звук выключен"},
        {"порт_5 = В", "порт 5 получил двоичное значение В"},
        {"А=А-3", "А уменьшена на 3"},
        {"В=А", "В получила значение А"},
        {"А=А<<1", "А сдвинута влево на один разряд"},
        {"сохр_2 = порт_3", "порт_3 сохранено в сохр_2"},
        {"реле = сохр_1", "все реле восстановлено из сохр_1"},
        {"возврат", "возврат: программа продолжается после последнего перехода"},
    };
    for (const auto& r : rows) {
        const Compiled c = Compile({r.line});
        // Guards words[0] below; a line that gave no word ends the test here.
        ASSERT_FALSE(c.words.empty()) << r.line;
        EXPECT_EQ(DescribeCommand(c.words[0]), r.said) << r.line;
    }
}

} // namespace
} // namespace quorvel
