// The task file a teacher writes in any text editor: UTF-8 (with or without a byte-order mark) or
// CP1251, as program files are read. Sections open with a header at the start of a line:
//
//   задача: Мигалка               the title (required)
//   текст:                        what the pupil reads, the lines below it (required)
//   заготовка:                    the program the pupil starts from, its lines below it
//   время: 20 с                   the longest the run may take in board time (60 s unless given)
//   проверки:                     the script, to the end of the file (required)
//
// The script's lines are actions (старт, нажать кн_1, отпустить кн_1, ждать 500 мс) and numbered checks:
// "1. message for the pupil" with the condition on the next line (порт_1 = вкл, А = 3 в пределах 100 мс,
// реле_1 = выкл в течение 1 с, порт_1.1 мигает: вкл 500 мс, выкл 500 мс, 5 раз, конец в пределах 5 с).
// A line starting with // is a remark (in the starter program it is the program's); a step may end in
// one. Words are read without regard to case. docs/tasks.md is the teacher's guide.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "task/task.h"

namespace quorvel {

// A task is a page of text; anything larger is not a task file.
inline constexpr std::size_t kMaxTaskFileBytes = 64 * 1024;

struct TaskError {
    std::size_t line = 0; // 1-based; 0 for what the file lacks as a whole
    std::string text;     // Russian, UTF-8
};

struct TaskRead {
    Task task;                     // meaningful when there are no errors
    std::vector<TaskError> errors; // every one in the file, in line order
    bool Ok() const { return errors.empty(); }
};

// The file's bytes read whole; every error with its line.
TaskRead ReadTask(std::string_view bytes);

// "стр. 12: ..." (or the text alone for line 0), as every front end shows an error of a task file.
std::string TaskErrorText(const TaskError& error);

} // namespace quorvel
