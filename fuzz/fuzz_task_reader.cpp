// Any bytes as a task file: the reader gives errors on lines the file has, and a task it accepts is
// played to its end on a program that blinks and counts, within the task's own time.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "task/task_checker.h"
#include "task/task_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const quorvel::TaskRead read = quorvel::ReadTask(bytes);
    std::size_t lines            = 1;
    for (const char c : bytes) lines += c == '\n';
    for (const quorvel::TaskError& error : read.errors)
        if (error.line > lines || error.text.empty()) __builtin_trap();
    if (!read.Ok()) return 0;
    static const quorvel::ProgramSource program =
        quorvel::ProgramSource::FromEditorText("метка_1:\nпорт_1 = вкл\nА=А+1\nпауза+\nесли кн_1==вкл тогда "
                                               "звук = ля\nпорт_1 = выкл\nпауза++\nпереход метка_1\n");
    const quorvel::TaskVerdict verdict = quorvel::CheckTask(read.task, program, {.record = false});
    if (verdict.checks.size() != read.task.checks.size() || verdict.endMs > read.task.limitMs)
        __builtin_trap();
    return 0;
}
