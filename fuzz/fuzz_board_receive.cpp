// Any bytes on the line to the board emulator, in pieces whose sizes the input itself gives (its first
// byte): every exchange it returns is one whole request, and what it holds back never exceeds one frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "board/emulator.h"
#include "protocol/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 64 + 1;
    quorvel::BoardEmulator board;
    std::int64_t now = 0;
    for (std::size_t i = 1; i < size; i += piece) {
        const std::size_t n = std::min(piece, size - i);
        for (const auto& exchange : board.Receive(data + i, n)) {
            const auto& r = exchange.request;
            if (r.size() < quorvel::kHeaderSize || r.size() > quorvel::kFrameBufferSize || r[0] != 0x77 ||
                r[quorvel::frame::kEndOffset] != quorvel::frame::kHeaderEnd)
                __builtin_trap();
            if (!exchange.reply.empty() && exchange.reply[3] != r[3]) __builtin_trap();
        }
        if (board.BufferedBytes() > quorvel::kFrameBufferSize) __builtin_trap();
        board.Advance(now += 5); // whatever was uploaded and started runs a little
    }
    return 0;
}
