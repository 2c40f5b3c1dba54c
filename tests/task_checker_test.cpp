// The checker: tasks against programs, right ones and the wrong ones pupils write (the wrong pause,
// the wrong port, the button not read, a loop that never ends, a line the check refuses), each with its
// verdicts, what was seen and when, in board time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "task/task_checker.h"
#include "task/task_reader.h"

namespace quorvel::test {
namespace {

Task Read(const std::string& script) {
    const TaskRead read = ReadTask("задача: т\nтекст:\nт\nпроверки:\n" + script);
    EXPECT_TRUE(read.Ok()) << script << "\n" << (read.Ok() ? "" : TaskErrorText(read.errors[0]));
    return read.task;
}

TaskVerdict Check(const Task& task, const std::string& program) {
    return CheckTask(task, ProgramSource::FromEditorText(program));
}

const std::string kBlink = "старт\n"
                           "1. Порт 1 горит сразу.\n   порт_1 = вкл в пределах 10 мс\n"
                           "2. Порт 1 мигает.\n   порт_1 мигает: вкл 500 мс, выкл 500 мс, 3 раз\n";
const std::string kButton = "старт\nждать 50 мс\n"
                            "1. Без кнопки не горит.\n   порт_1 = выкл\n"
                            "нажать кн_1\n"
                            "2. С кнопкой горит.\n   порт_1 = вкл в пределах 20 мс\n"
                            "отпустить кн_1\n"
                            "3. Без кнопки гаснет.\n   порт_1 = выкл в пределах 20 мс\n";
const std::string kEnds = "старт\n"
                          "1. А = 3.\n   А = 3 в пределах 100 мс\n"
                          "2. Программа заканчивается.\n   конец в пределах 2 с\n";
const std::string kHold = "старт\nждать 10 мс\n"
                          "1. Реле держится.\n   реле_2 = вкл в течение 1 с\n";

struct Row {
    const char* what;
    const std::string& script;
    std::string program;
    std::vector<bool> passed;
    std::string firstFailedSeen; // empty when all pass
    std::int64_t firstFailedAtMs = 0;
};

const std::string kBlinkRight = "метка_1:\nпорт_1 = вкл\nпауза+++++\nпорт_1 = выкл\nпауза+++++\nпереход метка_1\n";
const std::string kButtonRight = "метка_1:\nесли кн_1==вкл тогда порт_1 = вкл\nесли кн_1==выкл тогда порт_1 = выкл\n"
                                 "переход метка_1\n";

TEST(TaskChecker, TasksAgainstRightAndWrongPrograms) {
    const Row rows[] = {
        {"blink right", kBlink, kBlinkRight, {true, true}, "", 0},
        {"blink with a 1 s pause each", kBlink,
         "метка_1:\nпорт_1 = вкл\nпауза\nпорт_1 = выкл\nпауза\nпереход метка_1\n", {true, false},
         "не включается за 1020 мс", 1020}, // off at 1001, on again only at 2003
        // On for 0.4 s: it goes off at 401, on again at 903, off at 1304.
        {"blink with the wrong pause", kBlink,
         "метка_1:\nпорт_1 = вкл\nпауза++++\nпорт_1 = выкл\nпауза+++++\nпереход метка_1\n", {true, false},
         "1-й раз вкл 401 мс", 1304},
        {"blink on the wrong port", kBlink,
         "метка_1:\nпорт_2 = вкл\nпауза+++++\nпорт_2 = выкл\nпауза+++++\nпереход метка_1\n", {false, false},
         "за 10 мс не дождались: порт_1 = выкл", 10},
        {"blink that fails the check", kBlink, "метка_1:\nпорт_9 = вкл\n", {false, false},
         "не проверено: программа не прошла проверку", 0},
        {"button right", kButton, kButtonRight, {true, true, true}, "", 0},
        {"button not read", kButton, "метка_1:\nпорт_1 = вкл\nпереход метка_1\n", {false, true, false},
         "порт_1 = вкл", 50},
        {"the wrong button", kButton,
         "метка_1:\nесли кн_2==вкл тогда порт_1 = вкл\nесли кн_2==выкл тогда порт_1 = выкл\nпереход метка_1\n",
         {true, false, true}, "за 20 мс не дождались: порт_1 = выкл", 70},
        {"ends right", kEnds, "А=1\nА=А+1\nА=А+1\n", {true, true}, "", 0},
        {"a loop that never ends", kEnds, "метка_1:\nА=3\nпереход метка_1\n", {true, false},
         "за 2 с не дождались: программа ещё идёт", 2000},
        {"a jump to a label no line defines", kEnds, "А=3\nпереход метка_7\n", {false, false},
         "не проверено: программа не прошла проверку", 0},
        {"hold right", kHold, "реле_2 = вкл\nпауза\nпауза\n", {true}, "", 0},
        // реле_2 goes off after the pause: 1 + 1000 ms after the start, 991 ms into the hold.
        {"hold broken too soon", kHold, "реле_2 = вкл\nпауза\nреле_2 = выкл\n", {false},
         "реле_2 = выкл через 991 мс", 1001},
    };
    for (const Row& row : rows) {
        const TaskVerdict verdict = Check(Read(row.script), row.program);
        std::vector<bool> passed;
        for (const CheckVerdict& check : verdict.checks) passed.push_back(check.passed);
        EXPECT_EQ(passed, row.passed) << row.what;
        const CheckVerdict* failed = nullptr;
        for (const CheckVerdict& check : verdict.checks)
            if (!failed && !check.passed) failed = &check;
        if (row.firstFailedSeen.empty()) {
            EXPECT_TRUE(verdict.AllPassed()) << row.what;
            continue;
        }
        ASSERT_NE(failed, nullptr) << row.what;
        EXPECT_EQ(failed->seen, row.firstFailedSeen) << row.what;
        EXPECT_EQ(failed->atMs, row.firstFailedAtMs) << row.what;
    }
}

// What a pupil reads of a run: the program check's refusal with its line, or each check's message,
// what it wanted and what the board showed when.
TEST(TaskChecker, VerdictsSayWhatWasWantedAndWhatWasSeen) {
    const TaskVerdict refused = Check(Read(kBlink), "порт_1 = вкл\nпауза\nпорт_9 = вкл\n");
    EXPECT_FALSE(refused.program.passed);
    EXPECT_EQ(refused.program.text, "[стр.  3] ОШИБКА: команда");
    EXPECT_EQ(refused.program.line, 3u);
    EXPECT_EQ(refused.FirstFailed(), nullptr);
    EXPECT_FALSE(refused.checks[0].reached);
    EXPECT_TRUE(refused.record.empty());

    const TaskVerdict blink = Check(Read(kBlink), kBlinkRight);
    ASSERT_EQ(blink.checks.size(), 2u);
    const CheckVerdict& first = blink.checks[0];
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.line, 6u);
    EXPECT_EQ(first.message, "Порт 1 горит сразу.");
    EXPECT_EQ(first.expected, "порт_1 = вкл в пределах 10 мс");
    EXPECT_EQ(first.seen, "порт_1 = вкл сразу");
    // On from 0 to 501, off to 1003 (the jump's word too): three cycles from 1003.
    const CheckVerdict& second = blink.checks[1];
    EXPECT_EQ(second.expected, "порт_1 мигает: вкл 500 мс, выкл 500 мс, 3 раз, допуск 20 мс");
    EXPECT_EQ(second.seen, "вкл 501 мс, выкл 502 мс, 3 раз");
    EXPECT_EQ(second.atMs, 1003 + 3 * 1003);
    EXPECT_EQ(blink.endMs, second.atMs);
}

// The same program and task give the same verdict and the same record, which the timeline can show.
TEST(TaskChecker, ARunIsTheSameEveryTimeAndItsRecordFeedsTheTimeline) {
    const Task task                = Read(kButton);
    const TaskVerdict first        = Check(task, kButtonRight);
    const TaskVerdict again        = Check(task, kButtonRight);
    ASSERT_EQ(first.record.size(), again.record.size());
    for (std::size_t i = 0; i < first.record.size(); ++i) {
        EXPECT_EQ(first.record[i].timeMs, again.record[i].timeMs) << i;
        EXPECT_EQ(first.record[i].status.bytes, again.record[i].status.bytes) << i;
    }
    for (std::size_t i = 0; i < first.checks.size(); ++i) {
        EXPECT_EQ(first.checks[i].seen, again.checks[i].seen);
        EXPECT_EQ(first.checks[i].atMs, again.checks[i].atMs);
    }

    StatusRecorder recorder;
    ReplayRecord(first, recorder, 5000);
    EXPECT_TRUE(recorder.ExactFeed());
    EXPECT_EQ(recorder.Size(), first.record.size());
    EXPECT_EQ(recorder.OriginMs(), 5000);
    EXPECT_EQ(recorder.LastStartMs(6000), 5000); // старт at the run's start
    // кн_1 pressed at 50 ms, порт_1 lit by the loop's next pass at 53, when the script lets go of it.
    const std::vector<RecordedChange> around = recorder.Between(5050, 5053);
    const auto lit = [](const RecordedChange& c) {
        return c.status.bytes[BoardStatus::kButtons] == 1 && c.status.Port(1) == 255;
    };
    ASSERT_EQ(std::count_if(around.begin(), around.end(), lit), 1);
    EXPECT_EQ(std::find_if(around.begin(), around.end(), lit)->timeMs, 5053);
    EXPECT_EQ(around.back().status.bytes[BoardStatus::kButtons], 0);

    const TaskVerdict bounded = CheckTask(task, ProgramSource::FromEditorText(kButtonRight), {.recordCapacity = 3});
    EXPECT_EQ(bounded.record.size(), 3u);
    EXPECT_TRUE(bounded.recordCut);
    EXPECT_TRUE(bounded.AllPassed());
}

// A loop with no pause, changing the board every word, is judged up to the task's own time and no further.
TEST(TaskChecker, AProgramThatNeverEndsStopsAtTheTasksTime) {
    const TaskRead read =
        ReadTask("задача: т\nтекст:\nт\nвремя: 10 с\nпроверки:\nстарт\n1. Программа заканчивается.\n"
                 "   конец в пределах 10 с\n");
    ASSERT_TRUE(read.Ok());
    const Task& task = read.task;
    const TaskVerdict verdict = Check(task, "метка_1:\nА=А+1\nпереход метка_1\n");
    ASSERT_EQ(verdict.checks.size(), 1u);
    EXPECT_FALSE(verdict.checks[0].passed);
    EXPECT_EQ(verdict.checks[0].seen, "за 10 с не дождались: программа ещё идёт");
    EXPECT_EQ(verdict.endMs, 10'000);
    EXPECT_EQ(verdict.record.back().timeMs, 10'000);
}

} // namespace
} // namespace quorvel::test
