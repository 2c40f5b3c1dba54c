// What a learner most likely meant by a line the check fails: the words that say how to mend it ("порты:
// порт_1 … порт_7", "примечание начинается с // в первой колонке"). The check's own verdict and message
// stay as they are; these words come beside them. Content, shown and spoken the same by every front end.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The line as CP1251 bytes (without its line end), known to fail; the words UTF-8, empty when there is
// nothing to say beyond the error itself.
std::string ExplainFailedLine(std::string_view line);

// For a line whose command is complete before its end: the rest never reaches the board.
inline constexpr std::string_view kIgnoredTextHint = "текст после команды не выполняется";

} // namespace quorvel
