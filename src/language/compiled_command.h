// The result record of compiling one line, its error codes and the texts shown for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "language/command_word.h"

namespace quorvel {

enum CompileError : std::int8_t {
    ceNone          = 0, // compiled (it may still yield no word, e.g. a label)
    ceLineStart     = 1,
    ceLineLength    = 2,
    ceCommand       = 3,
    ceNoSuchCommand = 4, // console only
    ceParameter     = 5,
    ceNoCommand     = 7, // empty line, comment, bare '>': skipped silently
};

enum CommandKind : std::uint8_t {
    ckPlain       = 0,
    ckConditional = 1,   // condition holds the condition word, command the word run when it holds
    ckService     = 100, // "ППЗУ", console only
};

struct CompiledCommand {
    CommandWord command   = 0;
    CommandWord condition = 0;
    std::uint8_t label    = 0;
    // Index into the caller's line where the condition reader stopped; not reset by a compile call.
    std::size_t rest = 0;
    // On success: index into the line just past the text the command was read from. What stands after
    // it is never examined, so the editor can show it as text the board will not run.
    std::size_t consumed = 0;
    std::uint8_t kind    = ckPlain;
    CompileError error   = ceNone;
};

// Longest line the compiler accepts, in characters (for a console line: after the '>').
inline constexpr std::size_t kMaxLineLength = 127;

// Texts in UTF-8; empty for codes that report nothing.
std::string_view ProgramErrorText(CompileError error);
std::string_view ConsoleErrorText(CompileError error);

// Reported wherever a line holds a character that CP1251 cannot represent.
inline constexpr std::string_view kInvalidCharacterText = "ОШИБКА: недопустимый символ";

} // namespace quorvel
