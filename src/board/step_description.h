// What a stepped line did, in plain words for the learner: "порт_1 = вкл: все линии порта 1
// включены", "если кн_1==вкл: условие не выполнено, команда пропущена". The words follow the help
// pages' wording; like them they are content, shown the same by every front end.
#pragma once

#include <string>
#include <string_view>

#include "board/machine.h"

namespace quorvel {

// What the command word does ("все линии порта 1 включены"); empty for a word that is none.
std::string DescribeCommand(CommandWord word);

// The line's own text (UTF-8; its remark and surrounding blanks are dropped) before what it did.
std::string DescribeLineStep(std::string_view lineText, const LineStep& step);

} // namespace quorvel
