// The frames on the serial line: an 8-byte header and an optional payload closed by a checksum.
// All numbers are little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvel {

inline constexpr std::size_t kFrameBufferSize = 4096;
inline constexpr std::size_t kHeaderSize      = 8;

namespace frame {
inline constexpr std::uint8_t kMarker1          = 0x77; // 'w': the only byte a reply reader synchronises on
inline constexpr std::uint8_t kMarker2          = 0x70; // 'p'
inline constexpr std::uint8_t kClass            = 0x61; // 'a': every request the tool sends
inline constexpr std::uint8_t kHeaderEnd        = 0x0A;
inline constexpr std::size_t kCodeOffset        = 3;
inline constexpr std::size_t kLengthOffset      = 4; // two bytes, low first: bytes after the header
inline constexpr std::size_t kValueOffset       = 6; // requests: always 0; replies: the status byte
inline constexpr std::size_t kEndOffset         = 7;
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
