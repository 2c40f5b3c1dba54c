// The pages of the command help (one per topic label, Label2 .. Label12; the first line is the
// page's title) and the console help text.
#pragma once

#include <QString>
#include <vector>

namespace quorvel {

const std::vector<QString>& HelpPage(int label); // empty for a number that has no page
const std::vector<QString>& ConsoleHelpText();

} // namespace quorvel
