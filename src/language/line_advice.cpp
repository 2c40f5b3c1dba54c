/*
 * Turns one CP1251 line into what an editor shows beside it: advice on a command that fails or
 * ends early, that advice as a sentence, and coloured word spans. AdviseProgramLine is the base:
 * it compiles the line, and SayLineAdvice and ClassifyProgramLine both call it, the second only to
 * learn where a trailing remark starts. The colours themselves come from the spelling of words
 * alone, through ClassifyWord and its two tables, so a line that fails to compile is still
 * coloured. No state is kept between calls.
 */
#include "language/line_advice.h"

#include <array>

#include "language/compiler.h"
#include "language/keywords.h"
#include "language/line_hints.h"
#include "language/line_text.h"

namespace quorvel {
namespace {

constexpr std::string_view kRemark = "//";

bool IsIndentation(std::uint8_t c) {
    return c == ' ' || c == '\t';
}

// In CP1251 the bytes from 0xC0 up are the Cyrillic А to я, while Ё (0xA8) and ё (0xB8) lie
// outside that run. Latin letters count too, so one typed inside a Cyrillic word does not split
// it. The parameter has to be unsigned: a signed char would make these bytes negative and fail the
// comparison.
bool IsLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

bool IsDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

bool IsWordCharacter(std::uint8_t c) {
    return IsLetter(c) || IsDigit(c) || c == '_';
}

struct WordEntry {
    std::string_view word;
    WordClass wordClass;
    bool wholeWord; // a short word (a note, a variable) counts only when nothing follows it in its word
};

// The words a line is coloured by; a word is tried against them in this order and the first that it
// begins with wins. Values are matched as prefixes too, so "вкл" in "вклпривет" shows what the board reads.
constexpr std::array kWords{
    WordEntry{kw::kLabel, WordClass::Label, false},        WordEntry{kw::kLabelCap, WordClass::Label, false},
    WordEntry{kw::kPort, WordClass::Keyword, false},       WordEntry{kw::kRelay, WordClass::Keyword, false},
    WordEntry{kw::kKey, WordClass::Keyword, false},        WordEntry{kw::kButton_, WordClass::Keyword, false},
    WordEntry{kw::kSound, WordClass::Keyword, false},      WordEntry{kw::kPause, WordClass::Keyword, false},
    WordEntry{kw::kJump, WordClass::Keyword, false},       WordEntry{kw::kReturn, WordClass::Keyword, false},
    WordEntry{kw::kIf, WordClass::Keyword, false},         WordEntry{kw::kIfCap, WordClass::Keyword, false},
    WordEntry{kw::kThen, WordClass::Keyword, false},       WordEntry{kw::kThenCap, WordClass::Keyword, false},
    WordEntry{kw::kSave_, WordClass::Keyword, false},      WordEntry{kw::kEeprom, WordClass::Keyword, false},
    WordEntry{kw::kOff, WordClass::Value, false},          WordEntry{kw::kOffCap, WordClass::Value, false},
    WordEntry{kw::kOn, WordClass::Value, false},           WordEntry{kw::kOnCap, WordClass::Value, false},
    WordEntry{kw::kWrite, WordClass::Value, false},        WordEntry{kw::kErase, WordClass::Value, false},
    WordEntry{"\xC0", WordClass::Keyword, true},           WordEntry{"\xC2", WordClass::Keyword, true}, // А В
    WordEntry{"\xF1\xEE\xEB\xFC", WordClass::Value, true}, // соль
    WordEntry{"\xD1\xEE\xEB\xFC", WordClass::Value, true}, // Соль
    WordEntry{"\xD1\xCE\xCB\xDC", WordClass::Value, true}, // СОЛЬ
};

// The notes, as the sound command reads them: each in its three spellings.
constexpr std::array<std::string_view, 21> kNotes{
    "\xE4\xEE",     "\xC4\xEE", "\xC4\xCE", "\xF0\xE5", "\xD0\xE5", "\xD0\xC5",     "\xEC\xE8",
    "\xCC\xE8",     "\xCC\xC8", "\xF4\xE0", "\xD4\xE0", "\xD4\xC0", "\xF1\xEE\xEB", "\xD1\xEE\xEB",
    "\xD1\xCE\xCB", "\xEB\xFF", "\xCB\xFF", "\xCB\xDF", "\xF1\xE8", "\xD1\xE8",     "\xD1\xC8",
};

// substr shortens to what the text has, so a text shorter than the word compares unequal and is
// not read past its end.
bool StartsWith(std::string_view text, std::string_view word) {
    return text.substr(0, word.size()) == word;
}

// Where a word of the line ends: letters, digits and '_'; a port's ".y" and a label's ':' belong to it.
std::size_t WordEnd(std::string_view line, std::size_t from) {
    // The scan itself stops at '.' and ':'; ClassifyProgramLine takes those in afterwards.
    std::size_t end = from;
    while (end < line.size() && IsWordCharacter(static_cast<std::uint8_t>(line[end]))) ++end;
    return end;
}

// Adds one span at most and none for an unknown word, which the caller notices by the size of
// spans. The word must not be empty, since its first byte is read at once.
void ClassifyWord(std::string_view line, std::size_t from, std::size_t end, std::vector<WordSpan>& spans) {
    const std::string_view word = line.substr(from, end - from);
    auto add = [&](std::size_t length, WordClass wordClass) { spans.push_back({from, length, wordClass}); };
    if (IsDigit(static_cast<std::uint8_t>(word[0]))) return add(word.size(), WordClass::Value);
    for (const WordEntry& entry : kWords) {
        if (!StartsWith(word, entry.word) || (entry.wholeWord && word.size() != entry.word.size())) continue;
        // A keyword or label colours its whole word, number included: "реле_3" matches "реле" and
        // gets all 6 characters.
        std::size_t length = entry.wholeWord ? entry.word.size() : word.size();
        // A value matched as a prefix colours only itself: "вклпривет" gets 3 of its 9 characters.
        if (entry.wordClass == WordClass::Value && !entry.wholeWord) length = entry.word.size();
        return add(length, entry.wordClass);
    }
    // Notes must match the whole word, so "до" is coloured and "дом" is not.
    for (std::string_view note : kNotes)
        if (word == note) return add(word.size(), WordClass::Value);
}

} // namespace

LineAdvice AdviseProgramLine(std::string_view text) {
    LineAdvice advice;
    const LineText line(text);
    // Cutting at the first NUL, CR or LF keeps a line end from being reported as ignored text.
    const std::string_view bytes = text.substr(0, line.Length());
    CompiledCommand compiled;
    CompileProgramLine(bytes, compiled);
    if (compiled.error != ceNone && compiled.error != ceNoCommand) {
        advice.error = compiled.error;
        while (advice.errorFrom < bytes.size() &&
               IsIndentation(static_cast<std::uint8_t>(bytes[advice.errorFrom])))
            ++advice.errorFrom;
        // On a line of blanks alone the scan runs to the end; the mark returns to 0 instead of
        // starting past the last character.
        if (advice.errorFrom == bytes.size()) advice.errorFrom = 0;
        advice.hint = ExplainFailedLine(bytes);
        return advice;
    }
    // Only ceNoCommand can get here, and it yields the default advice with nothing marked.
    if (compiled.error != ceNone) return advice;
    // consumed serves as an index into bytes. If it is 10 and two blanks follow, the text at 12
    // decides: "//" there sets remarkFrom to 12, anything else sets ignoredFrom to 12.
    std::size_t rest = compiled.consumed;
    while (rest < bytes.size() && IsIndentation(static_cast<std::uint8_t>(bytes[rest]))) ++rest;
    if (rest >= bytes.size()) return advice;
    if (StartsWith(bytes.substr(rest), kRemark)) {
        advice.remarkFrom = rest;
    } else {
        advice.ignoredFrom = rest;
        advice.hint        = kIgnoredTextHint;
    }
    return advice;
}

std::string SaidWithHint(std::string_view outcome, std::string_view hint) {
    std::string said(outcome);
    if (!hint.empty()) said.append(". ").append(hint);
    return said;
}

// The first finding wins: an invalid character is reported without compiling the line, then an
// error with its hint, then ignored text. A trailing remark sets no hint, so it counts as nothing
// to report.
std::string SayLineAdvice(int lineNumber, std::string_view line, bool invalid) {
    const std::string head = "строка " + std::to_string(lineNumber) + ": ";
    if (invalid) return head + std::string(kInvalidCharacterText);
    const LineAdvice advice = AdviseProgramLine(line);
    if (advice.error != ceNone) return head + SaidWithHint(ProgramErrorText(advice.error), advice.hint);
    if (!advice.hint.empty()) return head + advice.hint;
    return head + "замечаний нет";
}

std::vector<WordSpan> ClassifyProgramLine(std::string_view text) {
    const std::string_view line = text.substr(0, LineText(text).Length());
    std::vector<WordSpan> spans;
    if (StartsWith(line, kRemark)) {
        spans.push_back({0, line.size(), WordClass::Comment});
        return spans;
    }
    // remarkFrom is set only for a line that compiles; in a failing line the words after "//" are
    // coloured like the others.
    const std::size_t remark = AdviseProgramLine(line).remarkFrom;
    const std::size_t end    = remark == kNoPosition ? line.size() : remark;
    for (std::size_t i = 0; i < end;) {
        const auto c = static_cast<std::uint8_t>(line[i]);
        if (!IsWordCharacter(c)) {
            ++i;
            continue;
        }
        std::size_t wordEnd      = std::min(WordEnd(line, i), end);
        const std::size_t before = spans.size();
        ClassifyWord(line, i, wordEnd, spans);
        if (spans.size() > before) {
            WordSpan& span      = spans.back();
            // The extensions below require the span to reach the end of its word, so a value
            // coloured as a mere prefix takes no suffix. Each moves wordEnd along with spanEnd:
            // "порт_2.5" grows from 6 to 8 characters, and if wordEnd stayed at 6, the "5" would
            // get a second, overlapping span.
            std::size_t spanEnd = span.from + span.length;
            // порт_х.y, метка_N:, a pause's or a note's pluses: one word for the reader.
            if (spanEnd == wordEnd && span.wordClass == WordClass::Keyword && spanEnd + 1 < end &&
                line[spanEnd] == '.' && IsDigit(static_cast<std::uint8_t>(line[spanEnd + 1])))
                wordEnd = spanEnd = std::min(WordEnd(line, spanEnd + 1), end);
            if (spanEnd == wordEnd && span.wordClass == WordClass::Label && spanEnd < end &&
                line[spanEnd] == ':')
                wordEnd = ++spanEnd;
            const bool takesPluses =
                span.wordClass == WordClass::Value || StartsWith(line.substr(i), kw::kPause);
            // "пауза++" grows from 5 to 7 characters here, and "до+" from 2 to 3.
            if (spanEnd == wordEnd && takesPluses)
                while (spanEnd < end && line[spanEnd] == '+') wordEnd = ++spanEnd;
            span.length = spanEnd - span.from;
        }
        // The character at i belongs to a word, so wordEnd lies beyond i and the loop always
        // advances.
        i = wordEnd;
    }
    // The words above all end at or before the remark, so adding it last keeps the spans in order.
    if (remark != kNoPosition) spans.push_back({remark, line.size() - remark, WordClass::Comment});
    return spans;
}

} // namespace quorvel
