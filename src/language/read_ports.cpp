// Readers of the port commands.
#include "language/keywords.h"
#include "language/readers.h"

namespace quorvel {
namespace {

// порт_х.y: the port's number right after "порт_", then '.', then the bit's number, then '='.
constexpr std::size_t kNumberAt = kw::kPort_.size();
constexpr std::size_t kDotAt    = kNumberAt + 1;
constexpr std::size_t kBitAt    = kDotAt + 1;

int PortNumber(unsigned char c) {
    return c >= '1' && c <= '7' ? c - '0' : 0;
}

// Eight digits '0' / '1', the leftmost being bit 0 (порт_х.1); -1 when the run is not exactly eight.
int ReadEightBits(Cursor at) {
    int bits      = 0;
    std::size_t n = 0;
    while (at[n] == '0' || at[n] == '1') {
        if (n < 8 && at[n] == '1') bits |= 1 << n;
        ++n;
    }
    return n == 8 ? bits : -1;
}

} // namespace

// порт = вкл | выкл | сохр_1 | сохр_2
CompileError ReadAllPortsCommand(Cursor at, CompiledCommand& result) {
    std::size_t i = kw::kPort.size();
    if (!EqualsStep(at, i)) return Fail(result, ceCommand);
    const Cursor operand = at + i;
    std::size_t length   = 0;
    switch (ReadOnOff(operand, &length)) {
    case OnOff::On:
        return Succeed(result, EncodeWord(op::kAllPorts, 0xFF), operand + length);
    case OnOff::Off:
        return Succeed(result, EncodeWord(op::kAllPorts, 0x00), operand + length);
    case OnOff::Neither:
        break;
    }
    if (const auto restore = RestoreOperation(operand))
        return Succeed(result, EncodeWord(restore, object::kAllPorts), operand + kw::kSave1.size());
    // Any other operand is refused: accepting it would turn a typo into "all ports = some byte".
    return Fail(result, ceParameter);
}

// порт_х.y = вкл | ВКЛ | 1 | выкл | ВЫКЛ | 0        (x 1..7, y 1..8)
CompileError ReadPortBitCommand(Cursor at, CompiledCommand& result) {
    const int port = PortNumber(at[kNumberAt]);
    const int bit  = at[kBitAt] >= '1' && at[kBitAt] <= '8' ? at[kBitAt] - '0' : 0;
    if (port == 0 || at[kDotAt] != '.' || bit == 0) return Fail(result, ceCommand);
    std::size_t i = kBitAt + 1;
    if (!EqualsStep(at, i)) return Fail(result, ceCommand);
    const Cursor value = at + i;
    std::size_t length = 1; // of a digit
    OnOff state        = ReadOnOff(value, &length);
    if (state == OnOff::Neither && value[0] == '1') state = OnOff::On;
    if (state == OnOff::Neither && value[0] == '0') state = OnOff::Off;
    if (state == OnOff::Neither) return Fail(result, ceParameter);
    const auto high = static_cast<std::uint8_t>(op::kPortBitBase + port);
    return Succeed(result, EncodeWord(high, BitMask(bit, state == OnOff::On)), value + length);
}

// порт_х = вкл | выкл | А | В | сохр_1 | сохр_2 | eight digits        (x 1..7)
CompileError ReadPortCommand(Cursor at, CompiledCommand& result) {
    const int port = PortNumber(at[kNumberAt]);
    if (port == 0 || at[kDotAt] == '.') return Fail(result, ceCommand);
    std::size_t i = kNumberAt + 1;
    if (!EqualsStep(at, i)) return Fail(result, ceCommand);
    Cursor operand     = at + i;
    const auto x       = static_cast<std::uint8_t>(port);
    const auto load    = static_cast<std::uint8_t>(op::kPortLoadBase + port);
    std::size_t length = 0;
    switch (ReadOnOff(operand, &length)) {
    case OnOff::On:
        return Succeed(result, EncodeWord(load, 0xFF), operand + length);
    case OnOff::Off:
        return Succeed(result, EncodeWord(load, 0x00), operand + length);
    case OnOff::Neither:
        break;
    }
    // The variables are told by their first byte alone, so "Вкл" reads as В.
    if (operand[0] == kw::kVarA) return Succeed(result, EncodeWord(op::kPortFromA, x), operand + 1);
    if (operand[0] == kw::kVarB) return Succeed(result, EncodeWord(op::kPortFromB, x), operand + 1);
    if (const auto restore = RestoreOperation(operand))
        return Succeed(result, EncodeWord(restore, x), operand + kw::kSave1.size());
    // Up to two further blanks may stand before the digits.
    for (int skipped = 0; skipped < 2 && operand[0] == kBlank; ++skipped) operand = operand + 1;
    if (operand[0] != '0' && operand[0] != '1') return Fail(result, ceParameter);
    const int bits = ReadEightBits(operand);
    if (bits < 0) return Fail(result, ceParameter);
    return Succeed(result, EncodeWord(load, static_cast<std::uint8_t>(bits)), operand + 8);
}

} // namespace quorvel
