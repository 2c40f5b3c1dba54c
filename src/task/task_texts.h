// The words of a task as people read them: the names of what a check looks at, its values and times
// written as the teacher writes them, and a check in one line. The reader, the checker and every front
// end write them here, so "порт_1 = 11111111" means the same in the file, on the screen and in a table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/machine.h"
#include "task/task.h"
#include "task/task_checker.h"

namespace quorvel {

// Capital Russian and Latin letters made small (Ё too), everything else as it is: task files are
// read without regard to case, so "Старт" at the start of a sentence is "старт".
std::string LowerCase(std::string_view utf8);

// "порт_1", "порт_1.3", "реле_2", "ключ_4", "звук", "А", "В", "конец".
std::string TargetName(const TaskTarget& target);
// The value as the board holds it for the target: a port's byte, a line's 1 or 0, the note's code, ...;
// for End 1 once the program has run past its last word.
int TargetValue(const BoardState& state, const TaskTarget& target);
// A value in the form the teacher used: "255", "10101010", "вкл", "ля", "до+"; silence is "выкл", and a
// port that is neither all on nor all off is written as bits even where "вкл" was asked for.
std::string ValueText(const TaskTarget& target, const TaskValue& value);
// A note's name as a task writes it ("соль", "ля+"); empty for 0 or a code the board does not play.
std::string TaskNoteName(int code);
// "500 мс", "2 с".
std::string TimeText(std::int64_t ms);
// "порт_1 = вкл в пределах 100 мс", "реле_1 мигает: вкл 500 мс, выкл 500 мс, 5 раз, допуск 20 мс".
std::string ExpectationText(const TaskExpectation& expectation);
// "1-й", "2-й".
std::string Ordinal(int n);

// What a check run comes to, as the window and the page show and say it: "задание: пройдено 5 из 6"
// and the first check that failed with its message, or the program check's refusal.
std::string VerdictSummary(const TaskVerdict& verdict);
// The same for a field of one short line: "задание: пройдено 5 из 6", "задание: ошибка в строке 3".
std::string VerdictBrief(const TaskVerdict& verdict);
// A check in the list: "✓ 2. message", "✗ 3. message", "– 4. message (не проверялась)".
std::string CheckLine(const CheckVerdict& verdict);
// For a check that failed: "ожидалось: …; на деле: … (время платы 1,234 с)"; empty otherwise.
std::string CheckDetail(const CheckVerdict& verdict);

} // namespace quorvel
