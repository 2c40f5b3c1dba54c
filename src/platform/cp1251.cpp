/*
 * Converts text between CP1251 bytes and UTF-8, going through the code point either way.
 * Cp1251ToUtf8 turns each byte into a character and appends its UTF-8 form; Utf8ToCp1251 decodes
 * one character at a time and looks up its byte. Both directions read the same table and letter
 * range, so a byte that goes out and comes back is unchanged. No state is kept between calls.
 */
#include "platform/cp1251.h"

#include <array>

namespace quorvel {
namespace {

// Characters of the bytes 0x80..0xBF; 0xC0..0xFF are А..я (U+0410..U+044F), 0x00..0x7F are ASCII.
constexpr std::array<char16_t, 64> kUpperHalf{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98: 0x98 unassigned, kept as U+0098
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

constexpr char32_t kCyrillicA   = 0x0410;
constexpr char32_t kReplacement = kReplacementCharacter;

// Takes codes up to U+FFFF, three bytes being its longest form; the highest a CP1251 byte gives is
// U+2122. U+0416 comes out as D0 96.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

// Needs i < s.size(), as the first byte is read unchecked. Each path moves i on by at least one,
// so a caller's loop ends.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<std::uint8_t>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t length = 0;
    char32_t value     = 0;
    char32_t minimum   = 0;
    if ((b0 & 0xE0) == 0xC0)
        length = 2, value = b0 & 0x1F, minimum = 0x80;
    else if ((b0 & 0xF0) == 0xE0)
        length = 3, value = b0 & 0x0F, minimum = 0x800;
    else if ((b0 & 0xF8) == 0xF0)
        length = 4, value = b0 & 0x07, minimum = 0x10000;
    else {
        ++i;
        return kReplacement;
    }
    if (i + length > s.size()) {
        ++i;
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<std::uint8_t>(s[i + k]);
        // Only the lead byte is skipped, since the byte that broke the sequence may start a
        // character: E2 41 42 gives U+FFFD, then A, then B.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        value = (value << 6) | (b & 0x3F);
    }
    i += length;
    // i is already past the whole sequence here: C0 80 decodes to 0, below the two-byte minimum
    // 0x80, and gives one U+FFFD for both bytes.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
    return value;
}

char32_t Cp1251ToUnicode(std::uint8_t byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return kCyrillicA + (byte - 0xC0);
    return kUpperHalf[byte - 0x80];
}

std::optional<std::uint8_t> UnicodeToCp1251(char32_t character) {
    if (character < 0x80) return static_cast<std::uint8_t>(character);
    if (character >= kCyrillicA && character < kCyrillicA + 64)
        return static_cast<std::uint8_t>(0xC0 + (character - kCyrillicA));
    // The index is the byte's distance from 0x80: U+0401 stands at 40, giving 0xA8.
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i)
        if (kUpperHalf[i] == character) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char b : bytes) AppendUtf8(out, Cp1251ToUnicode(static_cast<std::uint8_t>(b)));
    return out;
}

Cp1251Encoding Utf8ToCp1251(std::string_view utf8) {
    Cp1251Encoding result;
    result.bytes.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t offset = i;
        const char32_t c         = DecodeUtf8(utf8, i);
        const auto byte          = c == kReplacement ? std::nullopt : UnicodeToCp1251(c);
        if (byte) {
            result.bytes += static_cast<char>(*byte);
        } else if (!result.invalid) {
            // Only the first failure is recorded and the conversion goes on, so bytes may lack
            // characters whenever invalid is set.
            result.invalid = InvalidCharacter{offset, c};
        }
    }
    return result;
}

} // namespace quorvel
