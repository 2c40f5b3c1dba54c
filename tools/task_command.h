// quorvel-cli task TASK PROGRAM|FOLDER...: every program judged against a lesson task on a board of its
// own, in board time; no port is opened.
#pragma once

#include <string>
#include <vector>

#include "program_file.h"

namespace quorvel::tool {

// A task file's bytes, read whole up to one byte past its limit (for the reader to refuse); false and
// a one-line reason when it cannot be read.
bool ReadTaskBytes(const std::string& path, std::string& bytes, std::string& error);

enum class TaskOutput { Text, Json, Csv, CsvComma };

// The exit code: 0 every program did the task, 1 one did not, 2 the task file cannot be read or has
// errors (each printed with its line on standard error), no program was given, or one cannot be read.
int RunTaskCommand(const std::string& taskPath, const std::vector<std::string>& operands,
                   FileEncoding encoding, TaskOutput output);

} // namespace quorvel::tool
