#include "platform/text_encoding.h"

#include <cstddef>
#include <cstdint>

namespace quorvel {
namespace {

// The length of the well-formed UTF-8 sequence that starts at i (1 for ASCII), or 0 when none does.
// The ranges of the second byte exclude overlong forms, surrogates and code points above U+10FFFF.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    const auto byte       = [&](std::size_t k) { return static_cast<std::uint8_t>(s[i + k]); };
    const std::uint8_t b0 = byte(0);
    if (b0 < 0x80) return 1;
    std::size_t length = 0;
    std::uint8_t low   = 0x80;
    std::uint8_t high  = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(k) & 0xC0) != 0x80) return 0;
    return length;
}

} // namespace

TextEncoding DetectTextEncoding(std::string_view bytes) {
    if (bytes.starts_with(kUtf8ByteOrderMark)) return TextEncoding::Utf8;
    bool multiByte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = SequenceLength(bytes, i);
        if (length == 0) return TextEncoding::Cp1251;
        multiByte = multiByte || length > 1;
        i += length;
    }
    return multiByte ? TextEncoding::Utf8 : TextEncoding::Cp1251;
}

std::string_view WithoutByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
    return bytes;
}

} // namespace quorvel
