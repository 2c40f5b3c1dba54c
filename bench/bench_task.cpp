// The lesson tasks' checker: a class's 30 programs against a 10-check task (goal: 1 s in all), and a
// blink watched over 60 s of board time (goal: 50 ms). A run whose verdicts are not the expected ones
// exits non-zero without a figure: a fast wrong answer measures nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "task/task_checker.h"
#include "task/task_reader.h"

using namespace quorvel;

namespace {

// The traffic light at a crossing, ten checks over 10 s of board time with the button pressed twice.
const char* const kLightTask = "задача: Светофор\nтекст:\nт\nвремя: 20 с\nпроверки:\nстарт\nждать 20 мс\n"
                               "1. Зелёный.\n порт_3 = вкл\n"
                               "2. Ждёт кнопку.\n порт_3 = вкл в течение 2 с\n"
                               "нажать кн_1\n"
                               "3. Жёлтый.\n порт_2 = вкл в пределах 20 мс\n"
                               "отпустить кн_1\n"
                               "4. Зелёный погас.\n порт_3 = выкл\n"
                               "5. Красный.\n порт_1 = вкл в пределах 1100 мс\n"
                               "6. Пешеходам зелёный.\n порт_7 = вкл в пределах 10 мс\n"
                               "7. Три секунды.\n порт_7 = вкл в течение 2900 мс\n"
                               "8. Снова зелёный.\n порт_3 = вкл в пределах 200 мс\n"
                               "9. Ждёт кнопку.\n порт_3 = вкл в течение 2 с\n"
                               "нажать кн_1\n"
                               "10. Снова жёлтый.\n порт_2 = вкл в пределах 20 мс\n";

std::string Light(const char* wait) {
    return std::string("порт = выкл\nметка_1:\nпорт_1 = выкл\nпорт_7 = выкл\nпорт_6 = вкл\nпорт_3 = "
                       "вкл\nметка_2:\n") +
           wait +
           "\nпорт_3 = выкл\nпорт_2 = вкл\nпауза\nпорт_2 = выкл\nпорт_1 = вкл\nпорт_6 = выкл\nпорт_7 = вкл\n"
           "пауза\nпауза\nпауза\nпереход метка_1\n";
}

const char* const kBlinkTask = "задача: Мигалка\nтекст:\nт\nвремя: 70 с\nпроверки:\nстарт\n"
                               "1. Мигает минуту.\n порт_1 мигает: вкл 500 мс, выкл 500 мс, 60 раз\n";
// The board's own pauses, and a pupil's busy count with a word every millisecond: 60 000 words a minute.
const char* const kBlinks[] = {
    "метка_1:\nпорт_1 = вкл\nпауза+++++\nпорт_1 = выкл\nпауза+++++\nпереход метка_1\n",
    "метка_1:\nпорт_1 = вкл\nА=0\nметка_2:\nА=А+1\nесли А<166 тогда переход метка_2\nпорт_1 = выкл\nА=0\n"
    "метка_3:\nА=А+1\nесли А<166 тогда переход метка_3\nпереход метка_1\n",
};

Task Read(const char* text) {
    const TaskRead read = ReadTask(text);
    if (!read.Ok()) {
        std::fprintf(stderr, "bench_task: the task does not read: %s\n",
                     TaskErrorText(read.errors[0]).c_str());
        std::exit(1);
    }
    return read.task;
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main() {
    using Clock     = std::chrono::steady_clock;
    const Task task = Read(kLightTask);
    // Half the class right, half reading the button the wrong way round (it never waits).
    std::vector<ProgramSource> programs;
    for (int i = 0; i < 30; ++i)
        programs.push_back(ProgramSource::FromEditorText(Light(
            i % 2 == 0 ? "если кн_1==выкл тогда переход метка_2" : "если кн_1==вкл тогда переход метка_2")));
    const auto classStart = Clock::now();
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const TaskVerdict verdict = CheckTask(task, programs[i]);
        if (verdict.checks.size() != 10 || verdict.AllPassed() != (i % 2 == 0)) {
            std::fprintf(stderr, "bench_task: program %zu: %zu of %zu checks passed, not as expected\n", i,
                         verdict.Passed(), verdict.checks.size());
            return 1;
        }
    }
    const double classMs = Ms(Clock::now() - classStart);

    const Task blinkTask = Read(kBlinkTask);
    double blinkMs[2]    = {1e9, 1e9};
    for (int kind = 0; kind < 2; ++kind) {
        const ProgramSource blink = ProgramSource::FromEditorText(kBlinks[kind]);
        for (int run = 0; run < 5; ++run) {
            const auto start          = Clock::now();
            const TaskVerdict verdict = CheckTask(blinkTask, blink);
            blinkMs[kind]             = std::min(blinkMs[kind], Ms(Clock::now() - start));
            if (!verdict.AllPassed() || verdict.endMs < 60'000) {
                std::fprintf(stderr, "bench_task: blink %d: %s at %lld ms\n", kind,
                             verdict.checks[0].seen.c_str(), static_cast<long long>(verdict.endMs));
                return 1;
            }
        }
    }
    std::printf("30 programs against a 10-check task: %.1f ms (goal 1000 ms)\n", classMs);
    std::printf(
        "a blink over 60 s of board time, best of 5 (goal 50 ms): %.2f ms on pauses, %.2f ms counting\n",
        blinkMs[0], blinkMs[1]);
    return 0;
}
