// Readers of the relay and key commands and of their restore forms.
#include "language/keywords.h"
#include "language/readers.h"

namespace quorvel {
namespace {

// реле_х and ключ_х: the number right after the five-letter keyword, then '='.
constexpr std::size_t kNumberAt = kw::kRelay_.size();
static_assert(kw::kKey_.size() == kNumberAt);

// реле_х / ключ_х = on/off value, after the number.
CompileError ReadSwitchValue(Cursor at, CompiledCommand& result, std::uint8_t operation, int number) {
    std::size_t i = kNumberAt + 1;
    if (!EqualsStep(at, i)) return Fail(result, ceCommand);
    std::size_t length = 0;
    const OnOff state  = ReadOnOff(at + i, &length);
    if (state == OnOff::Neither) return Fail(result, ceCommand);
    return Succeed(result, EncodeWord(operation, BitMask(number, state == OnOff::On)), at + (i + length));
}

// реле = сохр_х / ключ = сохр_х: the character right after the keyword is not examined.
CompileError ReadRestoreAll(Cursor at, CompiledCommand& result, std::uint8_t target) {
    static_assert(kw::kRelay.size() == kw::kKey.size());
    std::size_t i = kw::kRelay.size() + 1;
    if (at[i] == kBlank) ++i;
    if (at[i] != '=') return Fail(result, ceCommand);
    ++i;
    for (int skipped = 0; skipped < 2 && at[i] == kBlank; ++skipped) ++i;
    const Cursor end = at + (i + kw::kSave1.size());
    if ((at + i).StartsWith(kw::kSave1)) return Succeed(result, EncodeWord(op::kRestore1, target), end);
    if ((at + i).StartsWith(kw::kSave2)) return Succeed(result, EncodeWord(op::kRestore2, target), end);
    return Fail(result, ceCommand);
}

} // namespace

// реле_х = вкл | выкл        (x 1..4; a bad number is a bad parameter)
CompileError ReadRelayCommand(Cursor at, CompiledCommand& result) {
    const std::uint8_t number = at[kNumberAt];
    if (number < '1' || number > '4') return Fail(result, ceParameter);
    return ReadSwitchValue(at, result, op::kRelays, number - '0');
}

// ключ_х = вкл | выкл        (x 1..6; a bad number is a bad command)
CompileError ReadKeyCommand(Cursor at, CompiledCommand& result) {
    const std::uint8_t number = at[kNumberAt];
    if (number < '1' || number > '6') return Fail(result, ceCommand);
    return ReadSwitchValue(at, result, op::kKeys, number - '0');
}

// реле = сохр_1 | сохр_2
CompileError ReadRelaysRestore(Cursor at, CompiledCommand& result) {
    return ReadRestoreAll(at, result, object::kRelays);
}

// ключ = сохр_1 | сохр_2
CompileError ReadKeysRestore(Cursor at, CompiledCommand& result) {
    return ReadRestoreAll(at, result, object::kKeys);
}

} // namespace quorvel
