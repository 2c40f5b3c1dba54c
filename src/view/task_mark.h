// Where a lesson task's check stands on the timeline of its run: the moment of its verdict on the row
// of what it looks at, with what was expected, for the window and the page to mark alike.
#pragma once

#include <optional>

#include "task/task.h"
#include "task/task_checker.h"
#include "view/timeline_model.h"

namespace quorvel {

// The timeline's row of what a check looks at; none for the program's end, which has no row.
std::optional<std::pair<Signal, int>> TaskTargetRow(const TaskTarget& target);

// The mark of a check's verdict; none for a check that was never judged or is not the task's.
// originMs: where ReplayRecord put the run's start on the record's clock.
std::optional<TimelineMarkSpec> CheckMark(const Task& task, const CheckVerdict& verdict,
                                          std::int64_t originMs);

} // namespace quorvel
