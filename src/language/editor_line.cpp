#include "language/editor_line.h"

#include <cstdint>
#include <optional>

#include "platform/cp1251.h"

namespace quorvel {

EditorLine EditorLineBytes(std::string_view line) {
    EditorLine result;
    result.bytes.reserve(line.size());
    for (std::size_t at = 0; at < line.size();) {
        const char32_t point                   = DecodeUtf8(line, at);
        const std::optional<std::uint8_t> byte = UnicodeToCp1251(point);
        result.invalid                         = result.invalid || !byte;
        result.bytes.push_back(static_cast<char>(byte.value_or('?')));
        // Beyond the first plane a character is two UTF-16 units in the editor.
        if (point > 0xFFFF) result.bytes.push_back('?');
    }
    return result;
}

} // namespace quorvel
