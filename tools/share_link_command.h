// quorvel-cli link: a link that carries a program (and a lesson task) in its fragment, made from files
// or read back into them (document/share_link.h).
#pragma once

#include <optional>
#include <string>

#include "program_file.h"

namespace quorvel::tool {

// Prints base followed by the fragment carrying the program in FILE (as Save writes it) and the task
// file, when one is given. The exit code: 0 printed, 2 a file cannot be read, is beyond its limit, or
// the task has errors (each printed with its line on standard error).
int MakeShareLink(const std::string& programPath, const std::optional<std::string>& taskPath,
                  const std::string& base, FileEncoding encoding);

// Writes the program a link (or its bare fragment) carries to standard output, byte for byte, and its
// task to taskOut when given. The exit code: 0 written, 2 the link cannot be read (nothing written),
// it carries no task and one was asked for, or taskOut cannot be written.
int ReadShareLink(const std::string& link, const std::optional<std::string>& taskOut);

} // namespace quorvel::tool
