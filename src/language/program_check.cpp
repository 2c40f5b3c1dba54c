/*
 * Builds a program image from source lines in two passes and maps its words back to lines. The
 * first pass of CheckProgram compiles each line, appends its words and notes where labels stand;
 * the second puts word positions into the jumps. The first failure ends the check. The two search
 * functions work on a word-to-line table like the one it fills, whose line numbers ascend.
 */
#include "language/program_check.h"

#include <algorithm>

#include <cstdio>

#include "language/compiled_command.h"
#include "language/compiler.h"

namespace quorvel {
namespace {

std::string LinePrefix(std::size_t lineNumber) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "[стр.%3zu] ", lineNumber);
    return buffer;
}

CheckMessage Refused(std::string text, std::size_t line) {
    return {std::move(text), false, line};
}

} // namespace

CheckMessage CheckProgram(std::span<const SourceLine> lines, CheckedProgram& program) {
    program.labelTable.fill(LabelUndefined);
    program.programImage.fill(0);
    program.wordLine.fill(0);
    // Stays 0 until the check has passed, so words written before a refusal do not count as a
    // program.
    program.imageWordCount = 0;

    std::size_t count      = 0;
    std::size_t lineNumber = 0;
    // No bound is tested here: a line adds two words at most and the limit is checked after each
    // line, so count peaks at 1002, inside the 4096 words of storage.
    auto append            = [&](CommandWord word) {
        program.wordLine[count]       = static_cast<std::uint16_t>(lineNumber);
        program.programImage[count++] = word;
    };
    char buffer[128];

    for (std::size_t index = 0; index < lines.size(); ++index) {
        lineNumber = index + 1;
        if (lines[index].hasInvalidCharacter)
            return Refused(LinePrefix(lineNumber) + std::string(kInvalidCharacterText), lineNumber);

        CompiledCommand compiled;
        CompileProgramLine(lines[index].bytes, compiled);
        if (compiled.error != ceNone && compiled.error != ceNoCommand)
            return Refused(LinePrefix(lineNumber) + std::string(ProgramErrorText(compiled.error)),
                           lineNumber);
        if (compiled.error == ceNone && compiled.kind == ckConditional && compiled.condition != 0)
            append(compiled.condition);
        if (compiled.error == ceNone && compiled.command != 0) append(compiled.command);
        if (compiled.command == 0 && compiled.label != 0) {
            if (program.labelTable[compiled.label] != LabelUndefined) {
                std::snprintf(buffer, sizeof buffer, "ОШИБКА: [стр.%3zu]  метка_%u уже есть !", lineNumber,
                              static_cast<unsigned>(compiled.label));
                return Refused(buffer, lineNumber);
            }
            // A label makes no word and stands for the next one: after four words, метка_3 stores
            // 4, and a jump to it later carries 4 in place of 3.
            program.labelTable[compiled.label] = static_cast<std::uint16_t>(count);
        }
        if (count > kMaxProgramWords) return Refused("ОШИБКА: текст программы > 1000 команд !", 0);
    }

    // Jumps wait for this pass because a label may stand below the jump. Label 0 is never entered
    // in the table, so a jump to it is refused.
    for (std::size_t i = 0; i < count; ++i) {
        CommandWord& word = program.programImage[i];
        if ((word & op::kJumpMask) != op::kJumpTag) continue;
        const unsigned label = word & op::kJumpLabelMask;
        if (program.labelTable[label] == LabelUndefined) {
            std::snprintf(buffer, sizeof buffer, "ОШИБКА: неверная метка [ %u ] !", label);
            return Refused(buffer, program.wordLine[i]); // the jump's line
        }
        word = static_cast<CommandWord>(op::kJumpTag | (program.labelTable[label] & op::kJumpTargetMask));
    }

    program.imageWordCount = static_cast<std::uint16_t>(count);
    return {"  >>> без ошибок", true};
}

std::vector<std::uint16_t> FirstWordsOfLines(std::span<const std::uint16_t> wordLines, std::span<const int> lines) {
    std::vector<std::uint16_t> words;
    for (std::size_t word = 0; word < wordLines.size(); ++word) {
        const int line   = wordLines[word];
        const bool first = word == 0 || wordLines[word - 1] != line;
        if (first && std::find(lines.begin(), lines.end(), line) != lines.end())
            words.push_back(static_cast<std::uint16_t>(word));
    }
    return words;
}

std::optional<std::uint16_t> FirstWordFromLine(std::span<const std::uint16_t> wordLines, int line) {
    for (std::size_t word = 0; word < wordLines.size(); ++word)
        if (wordLines[word] >= line) return static_cast<std::uint16_t>(word);
    return std::nullopt;
}

} // namespace quorvel
