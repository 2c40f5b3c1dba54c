// The directory of the running executable, with its trailing separator: where Quorvel.ini, Res/ and
// the default program file are found.
#pragma once

#include <string>

namespace quorvel {

std::string ExecutableDirectory();

} // namespace quorvel
