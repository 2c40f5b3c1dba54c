// Feeds byte streams to the reply reader, cut into exchange cycles by the input itself: the first byte
// gives the cycle length. Every frame it completes must be a well-formed frame within the buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "protocol/reply_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t cycle = data[0] % 64;
    quorvel::ReplyReader reader;
    std::size_t i = 1;
    while (i < size) {
        const std::size_t n = cycle == 0 ? 0 : std::min(cycle, size - i);
        reader.StartCycle(n);
        for (std::size_t k = 0; k < n; ++k, ++i) {
            if (!reader.Feed(data[i])) continue;
            const std::uint8_t* f = reader.Frame();
            if (reader.FrameLength() > quorvel::kFrameBufferSize || f[0] != 0x77 || f[7] != 0x0A)
                __builtin_trap();
        }
        if (cycle == 0) ++i; // a silent cycle consumes one byte of the input
    }
    return 0;
}
