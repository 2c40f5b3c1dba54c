// Reader of the save command.
#include "language/keywords.h"
#include "language/readers.h"

namespace quorvel {

// сохр_х = порт_n | порт | реле | ключ | А | В        (x 1..2, n 1..7)
CompileError ReadSaveCommand(Cursor at, CompiledCommand& result) {
    const std::size_t container = kw::kSave_.size(); // the container's number right after "сохр_"
    if ((at[container] != '1' && at[container] != '2') || at[container + 1] == '.')
        return Fail(result, ceCommand);
    const std::uint8_t operation = at[container] == '1' ? op::kSave1 : op::kSave2;
    std::size_t i                = container + 1;
    if (!EqualsStep(at, i)) return Fail(result, ceCommand);
    const Cursor source = at + i;

    std::uint8_t code  = 0;
    std::size_t length = 0;
    if (source.StartsWith(kw::kPort_)) {
        // Only ports that exist can be saved, the same порт_1..порт_7 that can be restored.
        std::size_t digits   = 0;
        const std::int16_t n = ReadNumber(source + kw::kPort_.size(), &digits);
        if (n < 1 || n > 7) return Fail(result, ceParameter);
        code   = static_cast<std::uint8_t>(n);
        length = kw::kPort_.size() + digits;
    } else if (source.StartsWith(kw::kPort)) {
        code   = object::kAllPorts;
        length = kw::kPort.size();
    } else if (source.StartsWith(kw::kRelay) && source[kw::kRelay.size()] != '_') {
        code   = object::kRelays;
        length = kw::kRelay.size();
    } else if (source.StartsWith(kw::kKey) && source[kw::kKey.size()] != '_') {
        code   = object::kKeys;
        length = kw::kKey.size();
    } else if (source[0] == kw::kVarA) {
        code   = object::kVarA;
        length = 1;
    } else if (source[0] == kw::kVarB) {
        code   = object::kVarB;
        length = 1;
    } else {
        return Fail(result, ceParameter);
    }
    return Succeed(result, EncodeWord(operation, code), source + length);
}

} // namespace quorvel
