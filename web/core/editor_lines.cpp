#include "editor_lines.h"

#include <cstdint>
#include <optional>

#include "language/program_lines.h"
#include "platform/cp1251.h"

namespace quorvel::web {
namespace {

// The next code point of a UTF-8 text, and how many bytes it took; a malformed sequence is one
// replacement character per byte, as a browser decodes it.
char32_t NextCodePoint(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte         = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t count       = 0;
    char32_t point          = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        count = 1;
        point = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 2;
        point = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 3;
        point = lead & 0x07u;
    } else {
        length = 1;
        return 0xFFFD;
    }
    if (at + count >= text.size()) { // the sequence is cut short
        length = 1;
        return 0xFFFD;
    }
    for (std::size_t i = 1; i <= count; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            length = 1;
            return 0xFFFD;
        }
        point = (point << 6) | (byte(at + i) & 0x3Fu);
    }
    length = count + 1;
    return point;
}

} // namespace

EditorLine EditorLineBytes(std::string_view line) {
    EditorLine result;
    result.bytes.reserve(line.size());
    for (std::size_t at = 0; at < line.size();) {
        std::size_t length                     = 1;
        const char32_t point                   = NextCodePoint(line, at, length);
        at                                     = at + length;
        const std::optional<std::uint8_t> byte = UnicodeToCp1251(point);
        result.invalid                         = result.invalid || !byte;
        result.bytes.push_back(static_cast<char>(byte.value_or('?')));
        // Beyond the first plane a character is two UTF-16 units in the editor.
        if (point > 0xFFFF) result.bytes.push_back('?');
    }
    return result;
}

std::string EditorLineEnds(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r') {
            result.push_back(text[at]);
            continue;
        }
        if (text.substr(at + 1, 2) == "\r\n")
            at += 2;
        else if (text.substr(at + 1, 1) == "\n")
            at += 1;
        result.push_back('\n');
    }
    return result;
}

std::size_t EditorFileBytes(std::string_view text) {
    std::size_t size = 0;
    for (const std::string& line : SplitEditorLines(text)) size += EditorLineBytes(line).bytes.size() + 2;
    return size;
}

} // namespace quorvel::web
