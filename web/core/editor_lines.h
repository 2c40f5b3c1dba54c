// The editor's lines as the language reads them. The page's editor counts a line's characters in
// UTF-16 units, as the desktop's editor does; the language counts CP1251 bytes. One byte for each unit
// keeps the two counts equal, so a word's position from the language is a position in the editor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::web {

struct EditorLine {
    std::string bytes;    // one CP1251 byte per UTF-16 unit; '?' where CP1251 has no such character
    bool invalid = false; // the line holds a character that CP1251 cannot represent
};

// line: one line of the editor, UTF-8 (no LF).
EditorLine EditorLineBytes(std::string_view line);

// A text with the editor's line ends: every CR LF, CR CR LF (a CR LF converted once too often) and lone
// CR becomes one LF. A browser's editor ends a line at any of them, where the program files' reader
// ends one at LF alone; a text on its way into the editor (a file's bytes, kept work) takes these first,
// so that a line means the same to the editor and to the language.
std::string EditorLineEnds(std::string_view text);

// The size of the program file that Save would write for the editor's text: one byte for each UTF-16
// unit (EditorLineBytes) and CR LF after every line.
std::size_t EditorFileBytes(std::string_view text);

} // namespace quorvel::web
