// How a program file's bytes fall into lines, the same for the check tool and the editor's loading:
// split at LF, one CR right before an LF dropped, a last line without LF counts, a final LF adds none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

std::vector<std::string> SplitProgramLines(std::string_view bytes);

} // namespace quorvel
