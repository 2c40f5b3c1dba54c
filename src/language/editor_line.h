// An editor's line as the language reads it. Both editors (the window's and the page's) count a
// line's characters in UTF-16 units; the language counts CP1251 bytes. One byte for each unit keeps
// the two counts equal, so a word's position from the language is a position in the editor.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

struct EditorLine {
    std::string bytes;    // one CP1251 byte per UTF-16 unit; '?' where CP1251 has no such character
    bool invalid = false; // the line holds a character that CP1251 cannot represent
};

// line: one line of the editor in UTF-8 (no LF). A malformed sequence, and a lone surrogate as a
// browser's string carries it, stand for one unit that CP1251 cannot represent.
EditorLine EditorLineBytes(std::string_view line);

} // namespace quorvel
