// SHA-256 of a file's bytes, as a hand-in names the task it was judged against: the same digest that
// `sha256sum` prints, so a teacher can tell two versions of a task apart without this program.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// 64 lowercase hex digits.
std::string Sha256Hex(std::string_view bytes);

} // namespace quorvel
