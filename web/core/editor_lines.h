// The editor's lines as the language reads them. The page's editor counts a line's characters in
// UTF-16 units, as the desktop's editor does; the language counts CP1251 bytes. One byte for each unit
// keeps the two counts equal, so a word's position from the language is a position in the editor.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::web {

struct EditorLine {
    std::string bytes;    // one CP1251 byte per UTF-16 unit; '?' where CP1251 has no such character
    bool invalid = false; // the line holds a character that CP1251 cannot represent
};

// line: one line of the editor, UTF-8 (no LF).
EditorLine EditorLineBytes(std::string_view line);

} // namespace quorvel::web
