// What the editor shows about a program line while it is being typed: the colours of its words, and
// advice about it. Advice only: the program check decides whether a program loads. Lines are CP1251
// bytes, so an index is a character of the editor's line as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "language/compiled_command.h"

namespace quorvel {

inline constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

struct LineAdvice {
    // A line that does not compile; its error marks the line from its first character that is not
    // indentation. ceNone for a line that compiles or that holds no command.
    CompileError error    = ceNone;
    std::size_t errorFrom = 0;
    // A command complete before its line ends: the board never sees what follows it. A trailing
    // remark (blanks, then "//") is the written way to annotate a command and is no such text.
    std::size_t ignoredFrom = kNoPosition;
    std::size_t remarkFrom  = kNoPosition;
    // What the learner most likely meant, or what the ignored text means (UTF-8); may be empty.
    std::string hint;
};

LineAdvice AdviseProgramLine(std::string_view line);

// An outcome and the advice that goes with it, said as one ("[стр.  2] ОШИБКА: команда. порты: …").
std::string SaidWithHint(std::string_view outcome, std::string_view hint);
// What a line's advice says when asked for by its number (UTF-8): "строка 2: ОШИБКА: команда. порты:
// порт_1 … порт_7", "строка 3: текст после команды не выполняется", "строка 1: замечаний нет".
// invalid: the line held a character the program files cannot hold.
std::string SayLineAdvice(int lineNumber, std::string_view line, bool invalid = false);

enum class WordClass : std::uint8_t { Keyword, Value, Label, Comment };

struct WordSpan {
    std::size_t from;
    std::size_t length;
    WordClass wordClass;
};

// The coloured words of one program line, in order; what no span covers keeps the text's colour.
std::vector<WordSpan> ClassifyProgramLine(std::string_view line);

} // namespace quorvel
