/*
 * Builds and parses the frames of the serial line. BuildRequestFrame fills the slot through
 * EncodeFrame, which lays out header, payload and a checksum from FrameChecksum. ParseHeader reads
 * back the header alone and looks only at its end byte and length, so its caller must have found
 * the marker first.
 */
#include "protocol/frame.h"

#include <algorithm>

namespace quorvel {

std::uint16_t FrameChecksum(const std::uint8_t* data, std::uint16_t n) {
    std::uint16_t crc = 0;
    for (std::uint16_t i = 0; i < n; ++i) {
        std::uint8_t byte = data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // Bits go in lowest first, so the register shifts right and the polynomial 0x1021
            // appears bit-reversed as 0x8408. The single byte 0x01 gives 0x1189, which EncodeFrame
            // sends as 89 11.
            crc  = ((crc ^ byte) & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408)
                                      : static_cast<std::uint16_t>(crc >> 1);
            byte = static_cast<std::uint8_t>(byte >> 1);
        }
    }
    return crc;
}

std::size_t EncodeFrame(std::span<std::uint8_t> out, std::uint8_t classByte, std::uint8_t code,
                        std::uint8_t value, std::span<const std::uint8_t> payload) {
    const auto n                  = static_cast<std::uint16_t>(payload.size());
    // The length field counts the checksum too: three payload bytes give 5 and a frame of 13,
    // while an empty payload gives 0 and the bare header.
    const std::uint16_t length    = n > 0 ? static_cast<std::uint16_t>(n + kChecksumSize) : 0;
    out[0]                        = frame::kMarker1;
    out[1]                        = frame::kMarker2;
    out[2]                        = classByte;
    out[frame::kCodeOffset]       = code;
    out[frame::kLengthOffset]     = static_cast<std::uint8_t>(length & 0xFF);
    out[frame::kLengthOffset + 1] = static_cast<std::uint8_t>(length >> 8);
    out[frame::kValueOffset]      = value;
    out[frame::kEndOffset]        = frame::kHeaderEnd;
    if (n > 0) {
        std::copy(payload.begin(), payload.end(), out.begin() + kHeaderSize);
        const std::uint16_t crc  = FrameChecksum(payload.data(), n);
        out[kHeaderSize + n]     = static_cast<std::uint8_t>(crc & 0xFF);
        out[kHeaderSize + n + 1] = static_cast<std::uint8_t>(crc >> 8);
    }
    return kHeaderSize + length;
}

std::optional<FrameHeader> ParseHeader(std::span<const std::uint8_t, kHeaderSize> bytes) {
    const auto length =
        static_cast<std::uint16_t>(bytes[frame::kLengthOffset] | (bytes[frame::kLengthOffset + 1] << 8));
    // The largest length accepted is 4088, which with the header fills the buffer exactly.
    if (bytes[frame::kEndOffset] != frame::kHeaderEnd || length + kHeaderSize > kFrameBufferSize)
        return std::nullopt;
    return FrameHeader{bytes[frame::kCodeOffset], length, bytes[frame::kValueOffset]};
}

void BuildRequestFrame(RequestSlot& slot, std::uint8_t classByte, std::uint8_t code, std::uint8_t value,
                       const std::uint8_t* payload, std::uint16_t n) {
    // With n at 0 the pointer is not used, so it may be null.
    const std::span<const std::uint8_t> bytes =
        n > 0 ? std::span(payload, n) : std::span<const std::uint8_t>();
    slot.requestLength =
        static_cast<std::uint16_t>(EncodeFrame(slot.requestBuffer, classByte, code, value, bytes));
    slot.requestReady = true;
}

} // namespace quorvel
