// CP1251 (Windows Cyrillic) text. Every byte maps to one character and back: the one byte the code
// page leaves unassigned, 0x98, maps to U+0098, so every byte of a file survives a load and a save.
// A character that CP1251 cannot hold is reported to the caller, never turned into another one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

char32_t Cp1251ToUnicode(std::uint8_t byte);
// The byte for a character, or nothing when CP1251 has no form for it.
std::optional<std::uint8_t> UnicodeToCp1251(char32_t character);

std::string Cp1251ToUtf8(std::string_view bytes);

// The character of UTF-8 text at `at`; advances `at` past it. Strict: a malformed sequence is
// U+FFFD, a stray or cut-short byte on its own, an overlong form, a surrogate or a code beyond
// U+10FFFF for all its bytes. The one decoder of every UTF-8 text the program reads.
char32_t DecodeUtf8(std::string_view text, std::size_t& at);
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct InvalidCharacter {
    std::size_t offset; // index of the character's first byte in the input
    char32_t character; // U+FFFD for a malformed UTF-8 sequence
};

struct Cp1251Encoding {
    std::string bytes;                       // the text; an unrepresentable character is left out
    std::optional<InvalidCharacter> invalid; // the first character that has no CP1251 form
};

Cp1251Encoding Utf8ToCp1251(std::string_view utf8);

} // namespace quorvel
