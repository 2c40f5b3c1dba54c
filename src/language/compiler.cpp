// Line reading, keyword dispatch, the "если ... тогда" wrapper and the helpers every reader shares.
#include "language/compiler.h"

#include <array>

#include "language/keywords.h"
#include "language/readers.h"

namespace quorvel {
namespace {

// One row of a dispatch table. Keywords are compared as CP1251 bytes, which is why the one-letter
// ones are written as escapes.
struct KeywordEntry {
    std::string_view keyword;
    bool fifthNotUnderscore; // the entry matches only when the character after the keyword is not '_'
    Reader reader;
};

// "порт_х.y = value" is tried first; when it fails, "порт_х = operand" decides.
CompileError ReadPortBitOrPort(Cursor at, CompiledCommand& result) {
    if (ReadPortBitCommand(at, result) == ceNone) return ceNone;
    return ReadPortCommand(at, result);
}

// Rows are tried from the top and the first match is final. The flag on kPort, kKey and kRelay
// makes those rows pass over a name followed by '_', which would otherwise never reach its own row
// further down.
constexpr std::array kProgramKeywords{
    KeywordEntry{kw::kJump, false, ReadJumpCommand},    KeywordEntry{kw::kReturn, false, ReadReturnCommand},
    KeywordEntry{kw::kPort, true, ReadAllPortsCommand}, KeywordEntry{kw::kPort_, false, ReadPortBitOrPort},
    KeywordEntry{kw::kPause, false, ReadPauseCommand},  KeywordEntry{kw::kKey_, false, ReadKeyCommand},
    KeywordEntry{kw::kKey, true, ReadKeysRestore},      KeywordEntry{kw::kRelay_, false, ReadRelayCommand},
    KeywordEntry{kw::kRelay, true, ReadRelaysRestore},  KeywordEntry{kw::kSound, false, ReadSoundCommand},
    KeywordEntry{"\xC0", false, ReadVarACommand}, // А
    KeywordEntry{"\xC2", false, ReadVarBCommand}, // В
    KeywordEntry{kw::kIf, false, ReadCondition},        KeywordEntry{kw::kIfCap, false, ReadCondition},
    KeywordEntry{kw::kLabel, false, ReadLabelCommand},  KeywordEntry{kw::kLabelCap, false, ReadLabelCommand},
    KeywordEntry{kw::kSave_, false, ReadSaveCommand},
};

// The console's smaller set: jumps, returns, pauses, labels, conditions, saves and restores have
// no row here, so they end as ceNoSuchCommand. kEeprom has a row only in this table.
constexpr std::array kConsoleKeywords{
    KeywordEntry{kw::kPort, true, ReadAllPortsCommand},  KeywordEntry{kw::kPort_, false, ReadPortBitOrPort},
    KeywordEntry{kw::kKey_, false, ReadKeyCommand},      KeywordEntry{kw::kRelay_, false, ReadRelayCommand},
    KeywordEntry{kw::kSound, false, ReadSoundCommand},   KeywordEntry{"\xC0", false, ReadVarACommand}, // А
    KeywordEntry{"\xC2", false, ReadVarBCommand},                                                      // В
    KeywordEntry{kw::kEeprom, false, ReadEepromCommand},
};

// Runs the reader of the first matching row and returns its verdict. A reader's failure ends the
// search; later rows are not tried.
template <std::size_t N>
CompileError Dispatch(const std::array<KeywordEntry, N>& table, CompileError noMatch, Cursor start,
                      CompiledCommand& result) {
    // Stored before the search because without a match no reader runs to record an error, and the
    // line compilers look at result.error, not at the returned code.
    result.error = noMatch;
    for (const KeywordEntry& entry : table) {
        if (!start.StartsWith(entry.keyword)) continue;
        if (entry.fifthNotUnderscore && start[entry.keyword.size()] == '_') continue;
        return entry.reader(start, result);
    }
    return noMatch;
}

// Tabs are skipped wherever they stand; a blank only while it is not the last character of the line.
std::size_t SkipIndentation(const LineText& line, std::size_t index) {
    // Three blanks give index 2: the last one stays for the dispatch to see, so a line of blanks
    // is not taken for an empty one.
    while (index < line.Length()) {
        const auto c = line.At(index);
        if (c == kTab || (c == kBlank && index + 1 != line.Length())) {
            ++index;
            continue;
        }
        break;
    }
    return index;
}

// Lets a caller use one record for many lines. rest is left alone: it has meaning only after a
// condition reader has set it.
void ClearResult(CompiledCommand& result) {
    result.command   = 0;
    result.condition = 0;
    result.label     = 0;
    result.kind      = ckPlain;
    result.error     = ceNone;
    result.consumed  = 0;
}

// если УСЛОВИЕ тогда КОМАНДА: the condition reader has left its word in command and its end in rest.
void CompleteConditionalLine(const LineText& line, CompiledCommand& result) {
    // The condition word must move out of command first, since the reader of the command after
    // "тогда" stores its own word there.
    result.condition = result.command;
    result.command   = 0;
    result.kind      = ckConditional;

    Cursor at(line, result.rest);
    std::size_t i = 0;
    while (i < 2 && at[i] == kBlank) ++i;
    // Up to two blanks may stand before "тогда"; a third is a parameter error.
    if (at[i] == kBlank) {
        result.error = ceParameter;
        return;
    }
    if (!(at + i).StartsWith(kw::kThen) && !(at + i).StartsWith(kw::kThenCap)) {
        result.error = ceParameter;
        return;
    }
    // One length serves both spellings, so kThen and kThenCap must have the same number of bytes.
    i += kw::kThen.size();
    // Again at most two blanks are passed, but a third is not rejected here; it is left to the
    // dispatch.
    for (int skipped = 0; skipped < 2 && at[i] == kBlank; ++skipped) ++i;
    DispatchProgramKeyword(at + i, result);
}

} // namespace

int ReadDigit(unsigned char character) {
    return character >= '0' && character <= '9' ? character - '0' : -1;
}

// Reads one to three digits after at most one blank, giving 0..999 or -1 when there is no number.
// A byte's range is not enforced here. length counts the blank too and is untouched on -1: " 25"
// gives 25 with length 3. A fourth digit is not looked at, so "1234" gives 123 with length 3.
std::int16_t ReadNumber(Cursor at, std::size_t* length) {
    std::size_t blank = 0;
    if (at[0] == kBlank) {
        at    = at + 1;
        blank = 1;
    }
    if (at[0] == kBlank) return -1;
    const int d0    = ReadDigit(at[0]);
    const int d1    = ReadDigit(at[1]);
    const int d2    = ReadDigit(at[2]);
    const auto read = [&](int value, std::size_t digits) {
        if (length) *length = blank + digits;
        return static_cast<std::int16_t>(value);
    };
    // A digit 1..9, one other character and a digit: not a number. After a 0 the same reads as 0.
    if (d0 >= 1 && d1 == -1 && d2 != -1) return -1;
    if (d0 == -1) return -1;
    if (d1 == -1) return read(d0, 1);
    if (d2 == -1) return read(10 * d0 + d1, 2);
    return read(100 * d0 + 10 * d1 + d2, 3);
}

// Passes '=' with at most one blank on either side, moving index behind it: for " = 5" index goes
// from 0 to 3. On false, index may already have moved over a blank.
bool EqualsStep(Cursor at, std::size_t& index) {
    if (at[index] == kBlank) ++index;
    if (at[index] != '=') return false;
    ++index;
    if (at[index] == kBlank) ++index;
    return true;
}

// length is set only when a word was found; for Neither it keeps the caller's value.
OnOff ReadOnOff(Cursor at, std::size_t* length) {
    auto found = [&](OnOff value, std::size_t n) {
        if (length) *length = n;
        return value;
    };
    if (at.StartsWith(kw::kOn) || at.StartsWith(kw::kOnCap)) return found(OnOff::On, kw::kOn.size());
    if (at.StartsWith(kw::kOff) || at.StartsWith(kw::kOffCap)) return found(OnOff::Off, kw::kOff.size());
    return OnOff::Neither;
}

// 0 means that neither save name stands here; both restore operations are non-zero, so it cannot
// be confused with them.
std::uint8_t RestoreOperation(Cursor at) {
    if (at.StartsWith(kw::kSave1)) return op::kRestore1;
    if (at.StartsWith(kw::kSave2)) return op::kRestore2;
    return 0;
}

// Leaves condition and kind alone: in a conditional line they are already set when the second
// command's reader ends here.
CompileError Succeed(CompiledCommand& result, CommandWord word, Cursor end) {
    result.command  = word;
    result.error    = ceNone;
    result.consumed = end.Position();
    return ceNone;
}

// Clears the word and consumed so that nothing of a failed command remains, and returns the error
// so that a reader can fail in one statement.
CompileError Fail(CompiledCommand& result, CompileError error) {
    result.command  = 0;
    result.error    = error;
    result.consumed = 0;
    return error;
}

CompileError DispatchProgramKeyword(Cursor start, CompiledCommand& result) {
    return Dispatch(kProgramKeywords, ceCommand, start, result);
}

CompileError DispatchConsoleKeyword(Cursor start, CompiledCommand& result) {
    return Dispatch(kConsoleKeywords, ceNoSuchCommand, start, result);
}

void CompileProgramLine(std::string_view text, CompiledCommand& result) {
    ClearResult(result);
    const LineText line(text);
    if (line.At(0) == '/' && line.At(1) != '/') {
        result.error = ceLineStart;
        return;
    }
    // A comment is recognised in the first column only.
    if (line.At(0) == '/' && line.At(1) == '/') {
        result.error = ceNoCommand;
        return;
    }
    // Tested after the comment, so a comment may be longer than the limit.
    if (line.Length() > kMaxLineLength) {
        result.error = ceLineLength;
        return;
    }
    if (line.Length() == 0) {
        result.error = ceNoCommand;
        return;
    }
    const Cursor start(line, SkipIndentation(line, 0));
    DispatchProgramKeyword(start, result);
    // The dispatch does not tell which reader ran, so the keyword is looked at again. Only a
    // condition that was read without error has a valid word and rest to continue from.
    if (result.error == ceNone && (start.StartsWith(kw::kIf) || start.StartsWith(kw::kIfCap)))
        CompleteConditionalLine(line, result);
}

void CompileConsoleLine(std::string_view text, CompiledCommand& result) {
    ClearResult(result);
    const LineText line(text);
    if (line.At(0) != '>') {
        result.error = ceLineStart;
        return;
    }
    // The line holds at least the '>' here, so the subtraction cannot wrap. The limit applies to
    // what follows it: 128 characters with the '>' still pass.
    const std::size_t length = line.Length() - 1;
    if (length > kMaxLineLength) {
        result.error = ceLineLength;
        return;
    }
    if (length == 0) {
        result.error = ceNoCommand;
        return;
    }
    // Indentation is skipped from index 1, behind the '>'.
    DispatchConsoleKeyword(Cursor(line, SkipIndentation(line, 1)), result);
}

// Codes without a text of their own, ceNone and ceNoCommand among them, give an empty view, which
// means there is nothing to report.
std::string_view ProgramErrorText(CompileError error) {
    switch (error) {
    case ceLineStart:
        return "ОШИБКА: начало строки";
    case ceLineLength:
        return "ОШИБКА: длина строки";
    case ceCommand:
        return "ОШИБКА: команда";
    case ceNoSuchCommand:
        return "ОШИБКА: неизвестная команда";
    case ceParameter:
        return "ОШИБКА: параметр команды";
    default:
        return {};
    }
}

// Only the unknown command is worded differently for the console; the other codes share the
// program's texts.
std::string_view ConsoleErrorText(CompileError error) {
    if (error == ceNoSuchCommand) return "ОШИБКА: недопустимая команда";
    return ProgramErrorText(error);
}

} // namespace quorvel
