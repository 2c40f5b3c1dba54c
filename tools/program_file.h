// What quorvel-check and quorvel-cli share: reading a program file with its size limit, the check's
// printed answer, and the test that the answer reached its output.
#pragma once

#include <optional>
#include <string>

#include "language/program_source.h"

namespace quorvel::tool {

// How a program file's bytes are read: as its bytes show (UTF-8 when they are, CP1251 otherwise, as
// the window opens a file), or as the user says (--utf8, --cp1251).
enum class FileEncoding { Detect, Cp1251, Utf8 };

// The file's lines (path "-": standard input), read up to the size limit; nothing and a one-line
// reason otherwise. A UTF-8 byte-order mark is no part of the text.
std::optional<ProgramSource> ReadProgramFile(const std::string& path, FileEncoding encoding,
                                             std::string& error);

// The check's message and, when it passed, one line per command word; true when it passed.
bool PrintCheck(const ProgramSource& source);

// False (and why) when standard output could not be written: a script must not take it for an answer.
bool OutputWritten(std::string& error);

} // namespace quorvel::tool
