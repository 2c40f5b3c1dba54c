// Which encoding a program file's bytes are in. Program files are CP1251, as the board's own tools
// write them; a Linux text editor writes UTF-8. A CP1251 Russian text is practically never valid UTF-8:
// a Cyrillic letter there is one byte of 0xC0..0xFF, which UTF-8 allows only before bytes of
// 0x80..0xBF (in CP1251 punctuation and rare letters, never another Cyrillic letter). So a file that
// is valid UTF-8 and uses it for at least one character is taken as UTF-8. Pure ASCII is the same
// either way and stays CP1251.
#pragma once

#include <string_view>

namespace quorvel {

enum class TextEncoding { Cp1251, Utf8 };

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// UTF-8 when the bytes start with the UTF-8 byte-order mark, or are well-formed UTF-8 (no overlong
// form, no surrogate, nothing above U+10FFFF) holding at least one multi-byte sequence; CP1251 else.
TextEncoding DetectTextEncoding(std::string_view bytes);

// The bytes after a leading UTF-8 byte-order mark; the bytes themselves when there is none.
std::string_view WithoutByteOrderMark(std::string_view bytes);

} // namespace quorvel
