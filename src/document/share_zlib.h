// Links that carry a program (share_link.h), made and read with zlib: the command line's and the
// window's side. Reading inflates no part beyond kMaxSharedBytes, however small its compressed form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

struct SharedWork {
    std::string program;             // the program file's bytes
    std::optional<std::string> task; // the task file's bytes, when one goes with it
};

// The fragment carrying this work. Each part must be within kMaxSharedBytes.
std::string MakeShareFragment(const SharedWork& work);
// The work a fragment (with or without its '#') carries; nothing when it is not whole and within the
// limits (the message is then kShareLinkBroken).
std::optional<SharedWork> ReadSharedWork(std::string_view fragment);

// The zlib format, compressed as well as zlib can.
std::string Deflate(std::string_view bytes);
// The bytes of one whole zlib stream and nothing after it; nothing when it is broken, cut short, or
// would inflate beyond limit bytes (inflating stops there).
std::optional<std::string> Inflate(std::string_view compressed, std::size_t limit);

} // namespace quorvel
