/*
 * Ties a task check to the timeline in two steps. CheckMark finds the check that the verdict names
 * by number and shifts the verdict's time onto the record's clock; TaskTargetRow turns what the
 * check looks at into a signal and a bit, with -1 for a row that shows a whole value.
 */
#include "view/task_mark.h"

namespace quorvel {

std::optional<std::pair<Signal, int>> TaskTargetRow(const TaskTarget& target) {
    const auto port = [&] {
        // Ports count from 1, so number 3 lands two enumerators after Port1; Port1 to Port7 must
        // stay consecutive.
        return static_cast<Signal>(static_cast<int>(Signal::Port1) + target.number - 1);
    };
    switch (target.object) {
    case TaskObject::Port:
        return std::pair{port(), -1};
    case TaskObject::PortLine:
        return std::pair{port(), target.line - 1};
    case TaskObject::Relay:
        return std::pair{Signal::Relays, target.number - 1};
    case TaskObject::Key:
        return std::pair{Signal::Keys, target.number - 1};
    case TaskObject::Sound:
        return std::pair{Signal::Note, -1};
    case TaskObject::VarA:
        return std::pair{Signal::VarA, -1};
    case TaskObject::VarB:
        return std::pair{Signal::VarB, -1};
    case TaskObject::End:
        break;
    }
    return std::nullopt;
}

std::optional<TimelineMarkSpec> CheckMark(const Task& task, const CheckVerdict& verdict,
                                          std::int64_t originMs) {
    if (!verdict.reached) return std::nullopt;
    for (const TaskCheck& check : task.checks) {
        if (check.number != verdict.number) continue;
        TimelineMarkSpec mark{.atMs = originMs + verdict.atMs, .text = verdict.expected};
        // A target without a row still gets a mark, with only its time and text.
        if (const auto row = TaskTargetRow(check.expectation.target)) {
            mark.hasRow = true;
            mark.signal = row->first;
            mark.bit    = row->second;
        }
        return mark;
    }
    return std::nullopt;
}

} // namespace quorvel
