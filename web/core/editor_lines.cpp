/*
 * Turns carriage returns into single line feeds in one forward pass, and sizes a saved file by
 * summing its encoded lines without joining them.
 */
#include "editor_lines.h"

#include "language/program_lines.h"

namespace quorvel::web {

std::string EditorLineEnds(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r') {
            result.push_back(text[at]);
            continue;
        }
        // CR CR LF must be tested first, or it would give two line ends; after a final CR, substr
        // is empty, not out of range.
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
    // The 2 counts CR LF, so a 3-byte line adds 5.
    for (const std::string& line : SplitEditorLines(text)) size += EditorLineBytes(line).bytes.size() + 2;
    return size;
}

} // namespace quorvel::web
