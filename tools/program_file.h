// What quorvel-check and quorvel-cli share: reading a program file with its size limit, the check's
// printed answer, and the test that the answer reached its output.
#pragma once

#include <optional>
#include <string>

#include "language/program_source.h"

namespace quorvel::tool {

// The file's lines (path "-": standard input), read piece by piece up to the size limit; nothing and
// a one-line reason otherwise.
std::optional<ProgramSource> ReadProgramFile(const std::string& path, bool utf8, std::string& error);

// The check's message and, when it passed, one line per command word; true when it passed.
bool PrintCheck(const ProgramSource& source);

// False (and why) when standard output could not be written: a script must not take it for an answer.
bool OutputWritten(std::string& error);

} // namespace quorvel::tool
