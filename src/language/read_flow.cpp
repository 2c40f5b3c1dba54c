// Readers of the pause, labels, jumps and the return.
#include "language/keywords.h"
#include "language/readers.h"

namespace quorvel {
namespace {

constexpr std::uint8_t kMaxLabel     = 15;
constexpr std::size_t kMaxPauseSigns = 5;

// A label number 1..15 read at the cursor; 0 when out of range or absent.
std::uint8_t ReadLabelNumber(Cursor at, std::size_t* length = nullptr) {
    const std::int16_t n = ReadNumber(at, length);
    return n >= 1 && n <= kMaxLabel ? static_cast<std::uint8_t>(n) : 0;
}

} // namespace

// пауза[+...]        (at most five signs are counted; nothing after them is examined)
CompileError ReadPauseCommand(Cursor at, CompiledCommand& result) {
    std::size_t signs = 0;
    while (signs < kMaxPauseSigns && at[kw::kPause.size() + signs] == '+') ++signs;
    const Cursor end = at + (kw::kPause.size() + signs);
    if (signs == 0) return Succeed(result, EncodeWord(op::kPauseSecond, 1), end);
    return Succeed(result, EncodeWord(op::kPauseTenths, static_cast<std::uint8_t>(signs)), end);
}

// метка_N: | МЕТКА_N:        (N 1..15; whatever follows the ':' is ignored)
CompileError ReadLabelCommand(Cursor at, CompiledCommand& result) {
    // The ':' stands one or two characters after the underscore.
    const std::size_t number = kw::kLabel.size();
    if (at[number + 1] != ':' && at[number + 2] != ':') return Fail(result, ceCommand);
    const std::uint8_t n = ReadLabelNumber(at + number);
    if (n == 0) return Fail(result, ceParameter);
    result.label = n;
    return Succeed(result, 0, at + (at[number + 1] == ':' ? number + 2 : number + 3));
}

// переход метка_N | переход МЕТКА_N        (N 1..15; the check turns N into a word index)
CompileError ReadJumpCommand(Cursor at, CompiledCommand& result) {
    std::size_t i = kw::kJump.size();
    if (at[i] == kBlank) ++i;
    if (at[i] == kBlank) return Fail(result, ceCommand);
    const Cursor target = at + i;
    if (!target.StartsWith(kw::kLabel) && !target.StartsWith(kw::kLabelCap)) return Fail(result, ceCommand);
    std::size_t length   = 0;
    const std::uint8_t n = ReadLabelNumber(target + kw::kLabel.size(), &length);
    if (n == 0) return Fail(result, ceParameter);
    return Succeed(result, EncodeWord(op::kJump, n), target + (kw::kLabel.size() + length));
}

// возврат
CompileError ReadReturnCommand(Cursor at, CompiledCommand& result) {
    return Succeed(result, EncodeWord(op::kReturn, 0), at + kw::kReturn.size());
}

} // namespace quorvel
