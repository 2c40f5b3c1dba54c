// The board's 16-bit command word: the high byte selects the operation, the low byte is its operand.
// Every reader builds its word from these names through EncodeWord; no reader writes a raw number.
#pragma once

#include <cstdint>

namespace quorvel {

using CommandWord = std::uint16_t;

namespace op {
// Service words, console only; kind ckService.
inline constexpr CommandWord kEepromWrite = 0x0030;
inline constexpr CommandWord kEepromErase = 0x0031;

inline constexpr std::uint8_t kPortBitBase  = 0x10; // + port number 1..7: set / clear one bit
inline constexpr std::uint8_t kRelays       = 0x1A;
inline constexpr std::uint8_t kKeys         = 0x1B;
inline constexpr std::uint8_t kPortLoadBase = 0x20; // + port number 1..7: load a byte
inline constexpr std::uint8_t kSound        = 0x29;
inline constexpr std::uint8_t kAllPorts     = 0x2E;
inline constexpr std::uint8_t kPauseTenths  = 0x41;
inline constexpr std::uint8_t kPauseSecond  = 0x42;
inline constexpr std::uint8_t kPortFromA    = 0x4D;
inline constexpr std::uint8_t kPortFromB    = 0x4E;

// Conditions.
inline constexpr std::uint8_t kButtonReleased = 0x53;
inline constexpr std::uint8_t kButtonPressed  = 0x63;
inline constexpr std::uint8_t kAIsZero        = 0x54;
inline constexpr std::uint8_t kBIsZero        = 0x55;
inline constexpr std::uint8_t kAEquals        = 0x5B;
inline constexpr std::uint8_t kBEquals        = 0x5C;
inline constexpr std::uint8_t kALess          = 0x74;
inline constexpr std::uint8_t kBLess          = 0x75;
inline constexpr std::uint8_t kAGreater       = 0x84;
inline constexpr std::uint8_t kBGreater       = 0x85;

// Arithmetic on А and В.
inline constexpr std::uint8_t kSetA        = 0x91;
inline constexpr std::uint8_t kSetB        = 0x92;
inline constexpr std::uint8_t kAddA        = 0x93;
inline constexpr std::uint8_t kAddB        = 0x94;
inline constexpr std::uint8_t kSubA        = 0x95;
inline constexpr std::uint8_t kSubB        = 0x96;
inline constexpr std::uint8_t kAFromB      = 0x97;
inline constexpr std::uint8_t kBFromA      = 0x98;
inline constexpr std::uint8_t kAPlusB      = 0x99;
inline constexpr std::uint8_t kAMinusB     = 0x9A;
inline constexpr std::uint8_t kBPlusA      = 0x9B;
inline constexpr std::uint8_t kBMinusA     = 0x9C;
inline constexpr std::uint8_t kAShiftLeft  = 0x9D;
inline constexpr std::uint8_t kAShiftRight = 0x9E;

inline constexpr std::uint8_t kReturn   = 0xB1;
inline constexpr std::uint8_t kSave1    = 0xC1;
inline constexpr std::uint8_t kSave2    = 0xC2;
inline constexpr std::uint8_t kRestore1 = 0xC8;
inline constexpr std::uint8_t kRestore2 = 0xC9;
inline constexpr std::uint8_t kJump     = 0xE0;

// Jumps are recognised by their top four bits; after the check the low 11 bits hold a word index.
inline constexpr CommandWord kJumpMask       = 0xF000;
inline constexpr CommandWord kJumpTag        = 0xE000;
inline constexpr CommandWord kJumpTargetMask = 0x07FF;
inline constexpr CommandWord kJumpLabelMask  = 0x000F;
} // namespace op

// Object codes shared by the save words (source) and the restore words (target).
namespace object {
inline constexpr std::uint8_t kAllPorts = 9;
inline constexpr std::uint8_t kVarA     = 10;
inline constexpr std::uint8_t kVarB     = 11;
inline constexpr std::uint8_t kKeys     = 13;
inline constexpr std::uint8_t kRelays   = 14;
} // namespace object

constexpr CommandWord EncodeWord(std::uint8_t high, std::uint8_t low) {
    return static_cast<CommandWord>((high << 8) | low);
}

// A word's operation (its high byte) and operand (its low byte).
constexpr std::uint8_t High(CommandWord w) {
    return static_cast<std::uint8_t>(w >> 8);
}
constexpr std::uint8_t Low(CommandWord w) {
    return static_cast<std::uint8_t>(w & 0xFF);
}

// The mask of one bit (number 1..8) for "on", or its complement within eight bits for "off".
constexpr std::uint8_t BitMask(int bitNumber, bool on) {
    const auto bit = static_cast<std::uint8_t>(1u << (bitNumber - 1));
    return on ? bit : static_cast<std::uint8_t>(~bit);
}

} // namespace quorvel
