// Readers of the sound command and of the console's service command "ППЗУ".
#include <array>

#include "language/keywords.h"
#include "language/readers.h"

namespace quorvel {
namespace {

struct NoteName {
    std::string_view small, capitalised, capital;
    std::uint8_t code;     // the note; code + 7 an octave higher
    std::size_t plusIndex; // where a '+' raises the note: after the compared letters (after "ь" for соль)
};

constexpr std::array kNotes{
    NoteName{"\xE4\xEE", "\xC4\xEE", "\xC4\xCE", 1, 2},             // до
    NoteName{"\xF0\xE5", "\xD0\xE5", "\xD0\xC5", 2, 2},             // ре
    NoteName{"\xEC\xE8", "\xCC\xE8", "\xCC\xC8", 3, 2},             // ми
    NoteName{"\xF4\xE0", "\xD4\xE0", "\xD4\xC0", 4, 2},             // фа
    NoteName{"\xF1\xEE\xEB", "\xD1\xEE\xEB", "\xD1\xCE\xCB", 5, 4}, // сол(ь)
    NoteName{"\xEB\xFF", "\xCB\xFF", "\xCB\xDF", 6, 2},             // ля
    NoteName{"\xF1\xE8", "\xD1\xE8", "\xD1\xC8", 7, 2},             // си
};
constexpr std::uint8_t kOctave       = 7;
constexpr unsigned char kSoftSign    = 0xFC; // ь
constexpr unsigned char kSoftSignCap = 0xDC; // Ь

} // namespace

// звук = выкл | ВЫКЛ | note[+]
CompileError ReadSoundCommand(Cursor at, CompiledCommand& result) {
    std::size_t i = kw::kSound.size();
    if (!EqualsStep(at, i)) return Fail(result, ceCommand);
    const Cursor operand = at + i;
    if (operand.StartsWith(kw::kOff) || operand.StartsWith(kw::kOffCap))
        return Succeed(result, EncodeWord(op::kSound, 0), operand + kw::kOff.size());
    for (const NoteName& note : kNotes) {
        if (!operand.StartsWith(note.small) && !operand.StartsWith(note.capitalised) &&
            !operand.StartsWith(note.capital))
            continue;
        const bool higher = operand[note.plusIndex] == '+';
        // соль's soft sign is not compared, but it belongs to the note as written.
        std::size_t length = note.small.size();
        if (note.plusIndex > length && (operand[length] == kSoftSign || operand[length] == kSoftSignCap))
            length = note.plusIndex;
        if (higher) length = note.plusIndex + 1;
        return Succeed(result,
                       EncodeWord(op::kSound, static_cast<std::uint8_t>(note.code + (higher ? kOctave : 0))),
                       operand + length);
    }
    return Fail(result, ceParameter);
}

// ППЗУ = записать | стереть        (console only; small letters only)
CompileError ReadEepromCommand(Cursor at, CompiledCommand& result) {
    std::size_t i = kw::kEeprom.size();
    if (!EqualsStep(at, i)) return Fail(result, ceCommand);
    const Cursor operand = at + i;
    CommandWord word     = 0;
    std::size_t length   = 0;
    if (operand.StartsWith(kw::kWrite)) {
        word   = op::kEepromWrite;
        length = kw::kWrite.size();
    } else if (operand.StartsWith(kw::kErase)) {
        word   = op::kEepromErase;
        length = kw::kErase.size();
    } else {
        return Fail(result, ceCommand);
    }
    result.kind = ckService;
    return Succeed(result, word, operand + length);
}

} // namespace quorvel
