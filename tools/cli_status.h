// The board's state as quorvel-cli prints it: one line per signal for people, or one JSON object a
// line for programs. The names are the link's signal names.
#pragma once

#include <string>

#include "protocol/frame.h"
#include "protocol/status_signals.h"

namespace quorvel::tool {

// One signal's value as text: bit groups as their lines (highest first) and decimal, the run state as
// hex and the words for its bits, plain values decimal.
std::string SignalText(const BoardStatus& status, const SignalRow& row);
// "name value" for every signal, one per line, each ending with a newline.
std::string StatusText(const BoardStatus& status);
// {"step":12,"run_state":2,...} with numbers for values, no newline.
std::string StatusJson(const BoardStatus& status);

} // namespace quorvel::tool
