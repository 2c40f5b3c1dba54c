// The task file as a teacher writes it: what a good one gives, in either encoding, and every error of
// a bad one on its line with its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "task/task_reader.h"
#include "task/task_texts.h"

namespace quorvel::test {
namespace {

// Task files are built in memory as strings and passed whole to ReadTask, whose TaskRead carries
// both the task and the list of errors. Good files are checked field by field, with each parsed
// condition turned back into text by ExpectationText. Bad files are checked through TaskErrorText,
// so line number, wording and order of the errors are all fixed here. The expected line numbers
// count from 1 over blank and comment lines too, so adding a line to a sheet moves the numbers
// below it.
const std::string kSheet = "// Урок 3\n"
                           "Задача: Мигалка\n"
                           "Текст:\n"
                           "\n"
                           "Порт 1 мигает.\n"
                           "  Полсекунды горит.\n"
                           "// не для ученика\n"
                           "\n"
                           "заготовка:\n"
                           "// программа ученика\n"
                           "метка_1:\n"
                           "\n"
                           "время: 1,5 с\n"
                           "проверки:\n"
                           "Старт            // пуск\n"
                           "нажми кн_2\n"
                           "ждать 0,25 с\n"
                           "1. Порт 1 горит.\n"
                           "   порт_1=вкл\n"
                           "отпусти кн_2\n"
                           "2. Порт 1 мигает.\n"
                           "   порт_1.1 мигает: вкл 200 мс, выкл 100мс, 2 раз, допуск 5 мс\n";

TEST(TaskReader, ALessonSheetGivesItsTitleTextStarterAndScript) {
    for (const bool cp1251 : {false, true}) {
        // The CP1251 pass has no byte order mark and the UTF-8 pass starts with one. The mark must
        // not reach the first line's text, and both passes must give the same task.
        const TaskRead read = ReadTask(cp1251 ? Utf8ToCp1251(kSheet).bytes : "\xEF\xBB\xBF" + kSheet);
        // The message after << is evaluated only when the assertion fails, so errors[0] is not
        // touched after a good read.
        ASSERT_TRUE(read.Ok()) << cp1251 << ": " << TaskErrorText(read.errors[0]);
        const Task& task = read.task;
        EXPECT_EQ(task.title, "Мигалка");
        // The blank lines around the text and the // line inside it are dropped, while the two
        // leading spaces of the second line stay.
        EXPECT_EQ(task.text, (std::vector<std::string>{"Порт 1 мигает.", "  Полсекунды горит."}));
        // Here a // line is kept, unlike in the task's text, because it belongs to the pupil's
        // program. The blank line before the next section is not part of the starter.
        EXPECT_EQ(task.starter, (std::vector<std::string>{"// программа ученика", "метка_1:"}));
        // A decimal comma is accepted: 1,5 с becomes 1500 ms.
        EXPECT_EQ(task.limitMs, 1500);
        // Stops the test here on a wrong count, before checks[0] and checks[1] are indexed.
        ASSERT_EQ(task.checks.size(), 2u);
        EXPECT_EQ(task.checks[0].message, "Порт 1 горит.");
        // A check's line is that of its numbered message, 18, not that of the condition below it,
        // 19.
        EXPECT_EQ(task.checks[0].line, 18u);
        EXPECT_EQ(ExpectationText(task.checks[0].expectation), "порт_1 = вкл");
        // The sheet writes "100мс" without a space, and the text comes back with one.
        EXPECT_EQ(ExpectationText(task.checks[1].expectation),
                  "порт_1.1 мигает: вкл 200 мс, выкл 100 мс, 2 раз, допуск 5 мс");
        std::vector<TaskStep::Kind> kinds;
        for (const TaskStep& step : task.steps) kinds.push_back(step.kind);
        using K = TaskStep::Kind;
        // Checks stand among the steps in script order, and a message with its condition makes one
        // step, so eight script lines give six steps. "нажми" and "отпусти" are taken as press and
        // release.
        EXPECT_EQ(kinds, (std::vector<K>{K::Start, K::Press, K::Wait, K::Check, K::Release, K::Check}));
        EXPECT_EQ(task.steps[1].button, 2);
        EXPECT_EQ(task.steps[2].ms, 250);
    }
}

// Each condition as written, and as the checker's texts write it back.
TEST(TaskReader, ConditionsReadBackInTheirOwnForm) {
    // The two columns differ where the form is normalised: whole seconds stay in с but 2,5 с
    // becomes 2500 мс, a decimal point works like a comma, letter case is evened out, and a blink
    // without a tolerance gets 20 мс.
    const struct {
        const char* line;
        const char* text;
    } rows[] = {
        {"порт_7 = 255", "порт_7 = 255"},
        {"порт_2 = 10000001 в пределах 1 с", "порт_2 = 10000001 в пределах 1 с"},
        {"Порт_3.8 = 0 в течение 2,5 с", "порт_3.8 = 0 в течение 2500 мс"},
        {"реле_4 = вкл", "реле_4 = вкл"},
        {"ключ_6 = 1", "ключ_6 = 1"},
        {"звук = соль+ в пределах 30 мс", "звук = соль+ в пределах 30 мс"},
        {"звук = выкл", "звук = выкл"},
        {"А = 0", "А = 0"},
        {"в = 17 в течение 10 мс", "В = 17 в течение 10 мс"},
        {"конец", "конец"},
        {"конец в пределах 0.5 с", "конец в пределах 500 мс"},
        {"ключ_1 мигает: вкл 1 с, выкл 1 с, 3 раз", "ключ_1 мигает: вкл 1 с, выкл 1 с, 3 раз, допуск 20 мс"},
    };
    for (const auto& row : rows) {
        // The smallest good task around one condition. The std::string is needed because two char
        // pointers cannot be joined with +.
        const TaskRead read =
            ReadTask(std::string("задача: т\nтекст:\nт\nпроверки:\nстарт\n1. с\n") + row.line + "\n");
        ASSERT_TRUE(read.Ok()) << row.line << ": " << TaskErrorText(read.errors[0]);
        EXPECT_EQ(ExpectationText(read.task.checks[0].expectation), row.text) << row.line;
    }
}

// A bad file: every error, each on its line. The head and the script around each row are good.
TEST(TaskReader, EveryErrorIsReportedOnItsLine) {
    const std::string head = "задача: т\nтекст:\nт\nпроверки:\nстарт\n"; // the script starts on line 6
    const struct {
        std::string file;
        std::vector<std::string> errors;
    } rows[] = {
        {head + "1. с\nпорт_8 = 1\n", {"стр. 7: порт: номер от 1 до 7"}},
        {head + "1. с\nпорт_1.9 = 1\n", {"стр. 7: линия порта: от 1 до 8, например порт_1.3"}},
        {head + "1. с\nпорт_1 = 256\n",
         {"стр. 7: значение порта: число от 0 до 255, восемь цифр 0 и 1 (первая - линия 1), вкл или выкл"}},
        {head + "1. с\nреле_1 = 2\n", {"стр. 7: значение «реле_1»: вкл, выкл, 1 или 0"}},
        {head + "1. с\nзвук = ду\n", {"стр. 7: звук: нота (до, ре, ми, фа, соль, ля, си; с + на октаву выше) или выкл"}},
        {head + "1. с\nлампа = 1\n",
         {"стр. 7: неизвестно, что проверять: «лампа» (порт_N, порт_N.L, реле_N, ключ_N, звук, А, В или конец)"}},
        {head + "1. с\nА = 3 через 5 мс\n",
         {"стр. 7: после значения ожидалось «в пределах N мс», «в течение N мс» или ничего"}},
        {head + "1. с\nА = 3 в пределах 5 минут\n",
         {"стр. 7: время: ожидалось число и мс или с, например 500 мс или 1,5 с"}},
        {head + "1. с\nконец = 1\n", {"стр. 7: конец: только «конец» или «конец в пределах N мс»"}},
        {head + "1. с\nпорт_1 мигает: вкл 500 мс, 5 раз\n",
         {"стр. 7: мигание: ожидалось «порт_1 мигает: вкл 500 мс, выкл 500 мс, 5 раз», в конце можно «, допуск 20 мс»"}},
        {head + "1. с\nпорт_1 мигает: вкл 10 мс, выкл 500 мс, 5 раз\n",
         {"стр. 7: мигание: допуск меньше времени вкл и выкл"}},
        {head + "нажать кн_5\nждать 0 мс\nждать 1,5 мс\nпрыгнуть\n1. с\nпорт_1 = вкл\n",
         {"стр. 6: кнопка: ожидалось кн_1, кн_2, кн_3 или кн_4", "стр. 7: ждать: время больше нуля",
          "стр. 8: время: ожидалось число и мс или с, например 500 мс или 1,5 с",
          "стр. 9: неизвестный шаг «прыгнуть»: ожидались старт, нажать кн_N, отпустить кн_N, ждать N мс или «N. сообщение»"}},
        // Numbers, messages and conditions out of place.
        {head + "порт_1 = вкл\n1.\nпорт_1 = вкл\n3. с\nпорт_1 = вкл\n4. с\nждать 1 с\n",
         {"стр. 6: условие без номера: над ним пишут «N. сообщение для ученика»",
          "стр. 7: у проверки нет сообщения для ученика: 1. сообщение", "стр. 9: номер проверки 3: ожидался 2",
          "стр. 11: у проверки 4 нет условия на следующей строке"}},
        {"задача: т\nтекст:\nт\nпроверки:\n1. с\nпорт_1 = вкл\nстарт\n",
         {"стр. 5: проверка 1 до шага «старт»: программа ещё не запущена"}},
        // The sections.
        {"Привет\nзадача:\nтекст:\nпроверки:\nстарт\n",
         {"стр. 1: строка до первого раздела: файл начинается с «задача: название»",
          "стр. 2: у задачи нет названия: задача: название", "стр. 3: раздел «текст:» пуст",
          "стр. 4: в разделе «проверки:» нет ни одной проверки"}},
        {"// только замечание\n", {"нет строки «задача: название»", "нет раздела «текст:» с условием задачи для ученика",
                                   "нет раздела «проверки:»"}},
        {"задача: т\nзадача: т2\nлишнее\nтекст:\nт\nзаготовка: порт_1 = вкл\nпорт_1 = ☺\nвремя: 5\nпроверки:\nстарт\n1. с\nА = 0\n",
         {"стр. 2: второй раздел «задача:»", "стр. 3: лишняя строка после «задача:»: её раздел - одна строка",
          "стр. 6: после «заготовка:» строка пуста: его строки ниже",
          "стр. 7: в заготовке знак, которого нет в кодировке программ (CP1251)",
          "стр. 8: время: ожидалось число и мс или с, например 500 мс или 1,5 с"}},
        // The script may run past the task's time: on the step where it may, wherever "время:" stands.
        {head + "ждать 30 с\n1. с\nА = 0 в течение 20 с\n2. с\nА = 0 в течение 20 с\n",
         {"стр. 9: проверки могут идти до 70 с, дольше времени задачи 60 с: укажи «время: ...» больше"}},
        {head + "1. с\nпорт_1 мигает: вкл 1 с, выкл 1 с, 5 раз\nвремя: 10 с\n",
         {"стр. 6: проверки могут идти до 12220 мс, дольше времени задачи 10 с: укажи «время: ...» больше"}},
        {head + "1. с\nА = 0\nвремя: 11 мин\n", {"стр. 8: время: ожидалось число и мс или с, например 500 мс или 1,5 с"}},
        {head + "1. с\nА = 0\nвремя: 601 с\n", {"стр. 8: время: не больше 600 с"}},
        {std::string(kMaxTaskFileBytes + 1, ' '), {"файл больше 65536 байт: это не задача"}},
    };
    // Nothing in this loop asserts fatally, so one failing row does not hide the others.
    for (const auto& row : rows) {
        const TaskRead read = ReadTask(row.file);
        std::vector<std::string> errors;
        for (const TaskError& error : read.errors) errors.push_back(TaskErrorText(error));
        // The whole lists are compared, so an extra, missing or reordered error fails the row. The
        // file is cut to 400 bytes in the message because the last row is one byte over the size
        // limit, all spaces.
        EXPECT_EQ(errors, row.errors) << row.file.substr(0, 400);
    }
}

} // namespace
} // namespace quorvel::test
