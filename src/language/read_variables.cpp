// Readers of the arithmetic on the variables А and В.
#include "language/keywords.h"
#include "language/readers.h"

namespace quorvel {
namespace {

constexpr std::string_view kAPlusB      = "\xC0+\xC2"; // А+В
constexpr std::string_view kAMinusB     = "\xC0-\xC2"; // А-В
constexpr std::string_view kAShiftLeft  = "\xC0<<1";
constexpr std::string_view kAShiftRight = "\xC0>>1";
constexpr std::string_view kBPlusA      = "\xC2+\xC0"; // В+А
constexpr std::string_view kBMinusA     = "\xC2-\xC0"; // В-А

// The operand after "X =": a second blank after '=' is refused. Returns false on failure (error 3 set).
bool ReadAssignment(Cursor at, CompiledCommand& result, Cursor& operand) {
    std::size_t i = 1; // after the letter
    if (!EqualsStep(at, i) || at[i] == kBlank) {
        Fail(result, ceCommand);
        return false;
    }
    operand = at + i;
    return true;
}

// A number 0..255 read at the cursor into a word, or error 5.
CompileError NumberWord(Cursor at, CompiledCommand& result, std::uint8_t operation) {
    std::size_t length   = 0;
    const std::int16_t n = ReadNumber(at, &length);
    if (n < 0 || n > 255) return Fail(result, ceParameter);
    return Succeed(result, EncodeWord(operation, static_cast<std::uint8_t>(n)), at + length);
}

} // namespace

// А = А+n | А-n | В | А+В | А-В | А<<1 | А>>1 | сохр_1 | сохр_2 | n
CompileError ReadVarACommand(Cursor at, CompiledCommand& result) {
    Cursor o = at;
    if (!ReadAssignment(at, result, o)) return result.error;
    // "А+n" and "А-n": n is read after the letter and the sign.
    if (o[0] == kw::kVarA && o[1] == '+' && o[2] != kw::kVarB) return NumberWord(o + 2, result, op::kAddA);
    if (o[0] == kw::kVarA && o[1] == '-' && o[2] != kw::kVarB) return NumberWord(o + 2, result, op::kSubA);
    if (o[0] == kw::kVarB) return Succeed(result, EncodeWord(op::kAFromB, 0), o + 1);
    if (o.StartsWith(kAPlusB)) return Succeed(result, EncodeWord(op::kAPlusB, 0), o + kAPlusB.size());
    if (o.StartsWith(kAMinusB)) return Succeed(result, EncodeWord(op::kAMinusB, 0), o + kAMinusB.size());
    if (o.StartsWith(kAShiftLeft))
        return Succeed(result, EncodeWord(op::kAShiftLeft, 0), o + kAShiftLeft.size());
    if (o.StartsWith(kAShiftRight))
        return Succeed(result, EncodeWord(op::kAShiftRight, 0), o + kAShiftRight.size());
    if (const auto restore = RestoreOperation(o))
        return Succeed(result, EncodeWord(restore, object::kVarA), o + kw::kSave1.size());
    return NumberWord(o, result, op::kSetA);
}

// В = В+А | В+n | В-А | В-n | А | сохр_1 | сохр_2 | n        (no shifts)
CompileError ReadVarBCommand(Cursor at, CompiledCommand& result) {
    Cursor o = at;
    if (!ReadAssignment(at, result, o)) return result.error;
    if (o.StartsWith(kBPlusA)) return Succeed(result, EncodeWord(op::kBPlusA, 0), o + kBPlusA.size());
    if (o[0] == kw::kVarB && o[1] == '+') return NumberWord(o + 2, result, op::kAddB);
    if (o.StartsWith(kBMinusA)) return Succeed(result, EncodeWord(op::kBMinusA, 0), o + kBMinusA.size());
    if (o[0] == kw::kVarB && o[1] == '-') return NumberWord(o + 2, result, op::kSubB);
    if (o[0] == kw::kVarA) return Succeed(result, EncodeWord(op::kBFromA, 0), o + 1);
    if (const auto restore = RestoreOperation(o))
        return Succeed(result, EncodeWord(restore, object::kVarB), o + kw::kSave1.size());
    return NumberWord(o, result, op::kSetB);
}

} // namespace quorvel
