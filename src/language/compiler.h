// The line compiler: one program or console line (CP1251 bytes) into one CompiledCommand.
// Plain functions without state; they never allocate and never throw.
#pragma once

#include <string_view>

#include "language/compiled_command.h"

namespace quorvel {

// text: one line; it ends at the first NUL, CR or LF or at the end of the view.
void CompileProgramLine(std::string_view text, CompiledCommand& result);
// text: one console line, which begins with '>'.
void CompileConsoleLine(std::string_view text, CompiledCommand& result);

// The value 0..9 of a character '0'..'9'; -1 for any other byte.
int ReadDigit(unsigned char character);

} // namespace quorvel
