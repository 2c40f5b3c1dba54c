// Cuts the bytes that arrive from the board into reply frames.
//
// A frame starts at 0x77 and is complete when its header's length field is reached. A header whose
// eighth byte is not 0x0A, or whose length would not fit the frame buffer, is not a frame: only its
// leading 0x77 is dropped and the bytes after it are scanned again, so a stray 0x77 in noise cannot
// swallow the reply behind it. A partly assembled frame is dropped after 21 exchange cycles without input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/frame.h"

namespace quorvel {

class ReplyReader {
  public:
    static constexpr std::uint32_t kSilentCyclesBeforeDrop = 20;

    // Takes one byte; true when it completed a frame, which then stands in Frame() / FrameLength()
    // until the next byte is fed.
    bool Feed(std::uint8_t byte);

    // Once per exchange cycle, with the number of bytes the cycle brought, before or after they are fed
    // (a partly assembled frame is dropped only in a cycle that brought none).
    void StartCycle(std::size_t bytesWaiting);

    const std::uint8_t* Frame() const { return frameBuffer.data(); }
    std::size_t FrameLength() const { return static_cast<std::size_t>(replyLength) + kHeaderSize; }
    std::int32_t FrameCount() const { return frameCount; }

  private:
    std::int32_t replyLength = 0; // length field of the reply being assembled
    std::uint32_t idleCycles = 0; // exchange cycles since the last byte arrived
    std::array<std::uint8_t, kFrameBufferSize> frameBuffer{};
    std::int32_t frameCount = 0; // bytes assembled in frameBuffer
    bool headerValid        = false;
};

} // namespace quorvel
