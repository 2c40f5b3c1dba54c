// What quorvel-check and quorvel-cli share: reading a program file with its size limit, the check's
// printed answer, and the test that the answer reached its output.
#pragma once

#include <optional>
#include <string>

#include "document/program_file.h"
#include "language/program_source.h"

namespace quorvel::tool {

// As the window reads a file, or as the user says (--utf8, --cp1251).
using FileEncoding = quorvel::FileEncoding;

// The file (path "-": standard input), read up to the size limit as the window reads it; nothing and
// a one-line reason otherwise.
std::optional<ProgramFile> ReadProgramFile(const std::string& path, FileEncoding encoding,
                                           std::string& error);

// The check's message and, when it passed, one line per command word; true when it passed.
bool PrintCheck(const ProgramSource& source);

// False (and why) when standard output could not be written: a script must not take it for an answer.
bool OutputWritten(std::string& error);

} // namespace quorvel::tool
