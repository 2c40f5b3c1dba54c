// The page's editor text on its way in and out: its line ends, and the size of the file it makes. A
// line as the language reads it is the core's (language/editor_line.h), as the window's is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "language/editor_line.h"

namespace quorvel::web {

// A text with the editor's line ends: every CR LF, CR CR LF (a CR LF converted once too often) and lone
// CR becomes one LF. A browser's editor ends a line at any of them, where the program files' reader
// ends one at LF alone; a text on its way into the editor (a file's bytes, kept work) takes these first,
// so that a line means the same to the editor and to the language.
std::string EditorLineEnds(std::string_view text);

// The size of the program file that Save would write for the editor's text: one byte for each UTF-16
// unit (EditorLineBytes) and CR LF after every line.
std::size_t EditorFileBytes(std::string_view text);

} // namespace quorvel::web
