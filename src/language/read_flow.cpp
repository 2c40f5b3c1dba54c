// Readers of the pause, labels, jumps and the return.
#include "language/keywords.h"
#include "language/readers.h"

namespace quorvel {
namespace {

constexpr std::uint8_t kMaxLabel     = 15;
constexpr std::size_t kMaxPauseSigns = 5;

// A label number 1..15 read at the cursor; 0 when out of range or absent.
std::uint8_t ReadLabelNumber(Cursor at) {
    const std::int16_t n = ReadNumber(at);
    return n >= 1 && n <= kMaxLabel ? static_cast<std::uint8_t>(n) : 0;
}

} // namespace

// пауза[+...]        (at most five signs are counted; nothing after them is examined)
CompileError ReadPauseCommand(Cursor at, CompiledCommand& result) {
    std::size_t signs = 0;
    while (signs < kMaxPauseSigns && at[kw::kPause.size() + signs] == '+') ++signs;
    if (signs == 0) return Succeed(result, EncodeWord(op::kPauseSecond, 1));
    return Succeed(result, EncodeWord(op::kPauseTenths, static_cast<std::uint8_t>(signs)));
}

// метка_N: | МЕТКА_N:        (N 1..15; whatever follows the ':' is ignored)
CompileError ReadLabelCommand(Cursor at, CompiledCommand& result) {
    // The ':' stands one or two characters after the underscore.
    const std::size_t number = kw::kLabel.size();
    if (at[number + 1] != ':' && at[number + 2] != ':') return Fail(result, ceCommand);
    const std::uint8_t n = ReadLabelNumber(at + number);
    if (n == 0) return Fail(result, ceParameter);
    result.label = n;
    return Succeed(result, 0);
}

// переход метка_N | переход МЕТКА_N        (N 1..15; the check turns N into a word index)
CompileError ReadJumpCommand(Cursor at, CompiledCommand& result) {
    std::size_t i = kw::kJump.size();
    if (at[i] == kBlank) ++i;
    if (at[i] == kBlank) return Fail(result, ceCommand);
    const Cursor target = at + i;
    if (!target.StartsWith(kw::kLabel) && !target.StartsWith(kw::kLabelCap)) return Fail(result, ceCommand);
    const std::uint8_t n = ReadLabelNumber(target + kw::kLabel.size());
    if (n == 0) return Fail(result, ceParameter);
    return Succeed(result, EncodeWord(op::kJump, n));
}

// возврат
CompileError ReadReturnCommand(Cursor, CompiledCommand& result) {
    return Succeed(result, EncodeWord(op::kReturn, 0));
}

} // namespace quorvel
