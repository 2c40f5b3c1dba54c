// Readers of the relay and key commands and of their restore forms.
#include "language/keywords.h"
#include "language/readers.h"

namespace quorvel {
namespace {

// реле_х / ключ_х = on/off value, from index 6 on.
int ReadSwitchValue(Cursor at, CompiledCommand& result, std::uint8_t operation, int number) {
    std::size_t i = 6;
    if (!EqualsStep(at, i)) return Fail(result, ceCommand);
    const OnOff state = ReadOnOff(at + i);
    if (state == OnOff::Neither) return Fail(result, ceCommand);
    return Succeed(result, EncodeWord(operation, BitMask(number, state == OnOff::On)));
}

// реле = сохр_х / ключ = сохр_х: the character right after the keyword is not examined.
int ReadRestoreAll(Cursor at, CompiledCommand& result, std::uint8_t target) {
    std::size_t i = 5;
    if (at[i] == ' ') ++i;
    if (at[i] != '=') return Fail(result, ceCommand);
    ++i;
    for (int skipped = 0; skipped < 2 && at[i] == ' '; ++skipped) ++i;
    if ((at + i).StartsWith(kw::kSave1)) return Succeed(result, EncodeWord(op::kRestore1, target));
    if ((at + i).StartsWith(kw::kSave2)) return Succeed(result, EncodeWord(op::kRestore2, target));
    return Fail(result, ceCommand);
}

} // namespace

// реле_х = вкл | выкл        (x 1..4; a bad number is a bad parameter)
int ReadRelayCommand(Cursor at, CompiledCommand& result) {
    if (at[5] < '1' || at[5] > '4') return Fail(result, ceParameter);
    return ReadSwitchValue(at, result, op::kRelays, at[5] - '0');
}

// ключ_х = вкл | выкл        (x 1..6; a bad number is a bad command)
int ReadKeyCommand(Cursor at, CompiledCommand& result) {
    if (at[5] < '1' || at[5] > '6') return Fail(result, ceCommand);
    return ReadSwitchValue(at, result, op::kKeys, at[5] - '0');
}

// реле = сохр_1 | сохр_2
int ReadRelaysRestore(Cursor at, CompiledCommand& result) {
    return ReadRestoreAll(at, result, object::kRelays);
}

// ключ = сохр_1 | сохр_2
int ReadKeysRestore(Cursor at, CompiledCommand& result) {
    return ReadRestoreAll(at, result, object::kKeys);
}

} // namespace quorvel
