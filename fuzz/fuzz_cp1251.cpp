// Any bytes as UTF-8 text turned into CP1251, and as CP1251 bytes turned into UTF-8: what converts
// must convert back to itself, and a character left out is always reported.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp1251.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Every byte is a CP1251 character: to UTF-8 and back gives the same bytes.
    const quorvel::Cp1251Encoding back = quorvel::Utf8ToCp1251(quorvel::Cp1251ToUtf8(input));
    if (back.invalid || back.bytes != input) __builtin_trap();

    // As UTF-8: a text that converts whole comes back as itself; one that does not names a place
    // inside the input.
    const quorvel::Cp1251Encoding encoded = quorvel::Utf8ToCp1251(input);
    if (encoded.invalid) {
        if (encoded.invalid->offset >= size) __builtin_trap();
    } else if (quorvel::Cp1251ToUtf8(encoded.bytes) != input) {
        __builtin_trap();
    }
    if (encoded.bytes.size() > size) __builtin_trap();
    return 0;
}
