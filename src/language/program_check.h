// The program check: compiles every line of a program into the program image, resolves the labels
// and yields the message the window shows. The one-second pause before it belongs to the window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "language/command_word.h"

namespace quorvel {

inline constexpr std::size_t kImageCapacity   = 4096; // words of image storage
inline constexpr std::size_t kMaxProgramWords = 1000;
inline constexpr std::size_t kLabelTableSize  = 32;
inline constexpr std::uint16_t LabelUndefined = 0x1000;

using ProgramImage = std::array<CommandWord, kImageCapacity>;

struct CheckedProgram {
    ProgramImage programImage{};
    std::array<std::uint16_t, kLabelTableSize> labelTable{};
    std::uint16_t imageWordCount = 0; // 0 = no program has passed the check
    // The source line (1-based) of every word of the image, so that a step of the board names a line.
    std::array<std::uint16_t, kImageCapacity> wordLine{};
};

// One line of the program: its CP1251 bytes, and whether the text it came from held a character
// that CP1251 cannot represent (such a line fails the check instead of compiling as something else).
struct SourceLine {
    std::string_view bytes;
    bool hasInvalidCharacter = false;
};

struct CheckMessage {
    std::string text;         // UTF-8
    bool passed      = false; // how it is shown (the window's green or red) is the front end's affair
    std::size_t line = 0;     // 1-based: the line a refusal is about; 0 when it is about no one line
};

inline constexpr std::string_view kCheckStartedText = "  проверка программы...";
// Between the notice and the check, the exchange stalls this long while the window stays live.
inline constexpr int kCheckPauseMs = 1000;

// The check itself, without its pause: clears the image and the label table, compiles every line into
// the image, resolves the jumps, and returns the message and whether it passed. program holds the image
// only when it passed.
CheckMessage CheckProgram(std::span<const SourceLine> lines, CheckedProgram& program);

// The source line of every word of a checked image, in word order.
inline std::span<const std::uint16_t> WordLines(const CheckedProgram& program) {
    return {program.wordLine.data(), program.imageWordCount};
}

// The first word of each of the lines (1-based), in word order; a line that made no word gives none.
// wordLines: the source line of each word of an image (WordLines, or the lines of an uploaded one).
std::vector<std::uint16_t> FirstWordsOfLines(std::span<const std::uint16_t> wordLines,
                                             std::span<const int> lines);
// The first word of the line, or of the next line that made one (a remark, a label or an empty line
// makes none); nothing past the last word.
std::optional<std::uint16_t> FirstWordFromLine(std::span<const std::uint16_t> wordLines, int line);

} // namespace quorvel
