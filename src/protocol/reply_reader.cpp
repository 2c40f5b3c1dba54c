#include "protocol/reply_reader.h"

namespace quorvel {

void ReplyReader::StartCycle(std::size_t bytesWaiting) {
    ++idleCycles;
    if (bytesWaiting == 0 && idleCycles > kSilentCyclesBeforeDrop) {
        idleCycles  = 0;
        frameCount  = 0;
        headerValid = false;
    } else if (bytesWaiting > 0) {
        idleCycles = 0;
    }
}

bool ReplyReader::Feed(std::uint8_t byte) {
    if (frameCount == 0 && byte != frame::kMarker1) return false; // noise before a frame
    frameBuffer[static_cast<std::size_t>(frameCount++)] = byte;
    if (frameCount == static_cast<std::int32_t>(kHeaderSize)) {
        const std::optional<FrameHeader> header =
            ParseHeader(std::span<const std::uint8_t, kHeaderSize>(frameBuffer.data(), kHeaderSize));
        if (!header) {
            // Not a frame: drop its 0x77 and look for the next one among the seven bytes after it.
            std::array<std::uint8_t, kHeaderSize - 1> tail;
            for (std::size_t i = 0; i < tail.size(); ++i) tail[i] = frameBuffer[i + 1];
            frameCount = 0;
            for (const std::uint8_t b : tail) Feed(b); // seven bytes cannot complete a frame
            return false;
        }
        replyLength = header->length;
        headerValid = true;
    }
    if (headerValid && frameCount == replyLength + static_cast<std::int32_t>(kHeaderSize)) {
        frameCount  = 0;
        headerValid = false;
        return true;
    }
    return false;
}

} // namespace quorvel
