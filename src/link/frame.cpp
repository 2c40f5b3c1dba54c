/*
 * Lays a request out as bytes in the caller's slot: the header goes in first with a zero length,
 * and a payload, if present, is then appended with its checksum and its length patched into the
 * header.
 */
#include "link/frame.h"

#include <cstring>

namespace quorvel {

std::uint16_t FrameChecksum(const std::uint8_t* data, std::uint16_t n) {
    std::uint16_t crc = 0;
    for (std::uint16_t i = 0; i < n; ++i) {
        std::uint8_t byte = data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // Bits enter lowest first, so the register shifts right and 0x8408 is the polynomial
            // 0x1021 bit-reversed; the single byte 0x01 gives 0x1189.
            crc  = ((crc ^ byte) & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408)
                                      : static_cast<std::uint16_t>(crc >> 1);
            byte = static_cast<std::uint8_t>(byte >> 1);
        }
    }
    return crc;
}

void BuildRequestFrame(RequestSlot& slot, std::uint8_t classByte, std::uint8_t code, std::uint8_t value,
                       const std::uint8_t* payload, std::uint16_t n) {
    auto& b                     = slot.requestBuffer;
    b[0]                        = frame::kMarker1;
    b[1]                        = frame::kMarker2;
    b[2]                        = classByte;
    b[frame::kCodeOffset]       = code;
    b[frame::kLengthOffset]     = 0;
    b[frame::kLengthOffset + 1] = 0;
    b[frame::kValueOffset]      = value;
    b[frame::kEndOffset]        = frame::kHeaderEnd;
    std::uint16_t length        = 0;
    // With n = 0 payload is not read, so it may be null, and no checksum follows the header.
    if (n > 0) {
        std::memcpy(&b[kHeaderSize], payload, n);
        const std::uint16_t crc     = FrameChecksum(payload, n);
        b[kHeaderSize + n]          = static_cast<std::uint8_t>(crc & 0xFF);
        b[kHeaderSize + n + 1]      = static_cast<std::uint8_t>(crc >> 8);
        // The length counts the checksum too: 4 payload bytes give 6 here and 14 in requestLength.
        length                      = static_cast<std::uint16_t>(n + 2);
        b[frame::kLengthOffset]     = static_cast<std::uint8_t>(length & 0xFF);
        b[frame::kLengthOffset + 1] = static_cast<std::uint8_t>(length >> 8);
    }
    slot.requestLength = static_cast<std::uint16_t>(length + kHeaderSize);
    slot.requestReady  = true;
}

} // namespace quorvel
