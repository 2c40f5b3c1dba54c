// The frames on the serial line, in both directions: an 8-byte header and an optional payload closed
// by a checksum. All numbers are little-endian. The tool and the board emulator build and read frames
// only through EncodeFrame and ParseHeader, so both sides of the line follow one codec.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quorvel {

inline constexpr std::size_t kFrameBufferSize = 4096;
inline constexpr std::size_t kHeaderSize      = 8;
inline constexpr std::size_t kChecksumSize    = 2;

namespace frame {
inline constexpr std::uint8_t kMarker1     = 0x77; // 'w': the only byte a reply reader synchronises on
inline constexpr std::uint8_t kMarker2     = 0x70; // 'p'
inline constexpr std::uint8_t kClass       = 0x61; // 'a': every request the tool sends
inline constexpr std::uint8_t kHeaderEnd   = 0x0A;
inline constexpr std::size_t kCodeOffset   = 3;
inline constexpr std::size_t kLengthOffset = 4; // two bytes, low first: bytes after the header
inline constexpr std::size_t kValueOffset  = 6; // requests: always 0; replies: the status byte
inline constexpr std::size_t kEndOffset    = 7;

// Status byte of a reply. 0 is accepted. The tool reads any other value of a direct command or reset
// as refused; the board this program emulates answers a refusal with kStatusRefused.
inline constexpr std::uint8_t kStatusRefused    = 0x01;
inline constexpr std::uint8_t kStatusBoardError = 0x10; // memory failure
} // namespace frame

enum RequestCode : std::uint8_t {
    rqStop        = 1,
    rqStart       = 2,
    rqBack        = 3,
    rqStatus      = 16,
    rqLinkQuery   = 18,
    rqUpload      = 36,
    rqDirect      = 37,
    rqEepromWrite = 48,
    rqEepromErase = 49,
    rqReset       = 240,
};

// CRC-16/KERMIT of n bytes.
std::uint16_t FrameChecksum(const std::uint8_t* data, std::uint16_t n);

// Size of a frame with this many payload bytes: the header alone, or header, payload and checksum.
constexpr std::size_t FrameSize(std::size_t payloadSize) {
    return kHeaderSize + (payloadSize > 0 ? payloadSize + kChecksumSize : 0);
}

// Writes one frame: 77 70 class code length value 0A, then the payload and its checksum if there is
// one. out must hold FrameSize(payload.size()) bytes; returns that size.
std::size_t EncodeFrame(std::span<std::uint8_t> out, std::uint8_t classByte, std::uint8_t code,
                        std::uint8_t value, std::span<const std::uint8_t> payload);

struct FrameHeader {
    std::uint8_t code    = 0;
    std::uint16_t length = 0; // bytes after the header
    std::uint8_t value   = 0; // the status byte of a reply
};

// The header at the start of the bytes (which begin with the marker): nothing when its end byte is
// wrong or its length would not fit the frame buffer, which makes it no frame at all.
std::optional<FrameHeader> ParseHeader(std::span<const std::uint8_t, kHeaderSize> bytes);

// The port owner's one request slot.
struct RequestSlot {
    std::array<std::uint8_t, kFrameBufferSize> requestBuffer{};
    std::uint16_t requestLength = 0;
    bool requestReady           = false;
};

// Writes one request into the slot, replacing what was there. The caller keeps 10 + n within the buffer.
void BuildRequestFrame(RequestSlot& slot, std::uint8_t classByte, std::uint8_t code, std::uint8_t value,
                       const std::uint8_t* payload, std::uint16_t n);

// The status block at bytes 8..31 of a reply to the status poll.
struct BoardStatus {
    static constexpr std::size_t kSize     = 24;
    static constexpr std::size_t kButtons  = 0;
    static constexpr std::size_t kPort1    = 2; // порт_1..порт_7 at 2..8
    static constexpr std::size_t kKeys     = 10;
    static constexpr std::size_t kRelays   = 11;
    static constexpr std::size_t kVarA     = 14;
    static constexpr std::size_t kVarB     = 15;
    static constexpr std::size_t kStep     = 16; // two bytes, low first
    static constexpr std::size_t kRunState = 18;
    static constexpr std::size_t kSound    = 19; // the note sounding (the virtual board fills it)
    static constexpr std::size_t kGateA    = 22;
    static constexpr std::size_t kGateB    = 23;

    // Run-state bits.
    static constexpr std::uint8_t kRunning        = 0x02;
    static constexpr std::uint8_t kStopped        = 0x04;
    static constexpr std::uint8_t kAtInitialState = 0x08;

    std::array<std::uint8_t, kSize> bytes{};

    std::uint8_t Port(int number) const { return bytes[kPort1 + static_cast<std::size_t>(number - 1)]; }
    std::uint16_t Step() const { return static_cast<std::uint16_t>(bytes[kStep] | (bytes[kStep + 1] << 8)); }
    // The panel shows the values while this holds.
    bool RefreshGate() const { return bytes[kGateA] == 1 || bytes[kGateB] == 0; }
};

} // namespace quorvel
