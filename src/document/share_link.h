// A program (and a lesson task beside it) carried in a link's fragment, so that sharing it needs no
// server: the browser never sends the part after '#'. The fragment is
//
//   p1=<program>            or   p1=<program>&t1=<task>
//
// each part being the file's bytes (the program as Save writes it: CP1251, CR LF after every line;
// the task file as it is) compressed in the zlib format and written in base64url without padding.
// "1" is the format's version: a later format takes a new name, and this reader refuses it.
//
// Here is the framing alone (names, base64url, the limits on the compressed parts); the compression
// is share_zlib.h's on the desktop and the browser's own in the page, each inflating no further than
// kMaxSharedBytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "language/program_source.h"

namespace quorvel {

// What one part may hold once inflated: a whole program file, or a whole task file.
inline constexpr std::size_t kMaxSharedBytes = kMaxProgramFileBytes;
// What one compressed part may hold: the zlib format's worst case for kMaxSharedBytes (stored blocks of
// 5 bytes' overhead each 16 KiB, its header and check) with room to spare.
inline constexpr std::size_t kMaxSharedCompressedBytes = kMaxSharedBytes + 1024;

inline constexpr std::string_view kShareProgramName = "p1";
inline constexpr std::string_view kShareTaskName    = "t1";

// The one thing a link that cannot be read says, whatever is wrong with it.
inline constexpr std::string_view kShareLinkBroken =
    "Ссылка на программу повреждена или обрезана: ничего не открыто.";

struct SharedParts {
    std::string program;             // compressed
    std::optional<std::string> task; // compressed, when the link carries one
};

// The fragment (without '#') for these compressed parts.
std::string ShareFragment(const SharedParts& parts);
// The parts of a fragment (with or without its '#'), or nothing when it is not one this format made:
// another name or version, a part missing, empty or beyond kMaxSharedCompressedBytes, base64url that is
// not in its one canonical form, anything after the parts.
std::optional<SharedParts> ReadShareFragment(std::string_view fragment);

// The part of a link after its '#' (the whole text when it has none: a bare fragment).
std::string_view FragmentOf(std::string_view link);
// base (its own fragment dropped) followed by '#' and the fragment.
std::string LinkWith(std::string_view base, std::string_view fragment);

std::string Base64UrlEncode(std::string_view bytes);
// Nothing for a character outside the alphabet, '=' padding, a length no encoding has, or trailing
// bits that are not zero.
std::optional<std::string> Base64UrlDecode(std::string_view text);

} // namespace quorvel
