// The board's signals as a status block carries them, under the names that every program of ours
// prints: the command-line tool's JSON keys and the timeline's CSV columns are these, in this order,
// so a script reads the same signal under the same name wherever it came from.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/frame.h"

namespace quorvel {

enum class Signal : std::uint8_t {
    Step,
    RunState,
    Port1,
    Port2,
    Port3,
    Port4,
    Port5,
    Port6,
    Port7,
    Relays,
    Keys,
    Buttons,
    VarA,
    VarB,
    Note,
};

struct SignalRow {
    Signal signal;
    std::string_view name; // UTF-8
    std::size_t offset;    // in the status block
    std::size_t width;     // bytes, low first
    int bits;              // lines of a bit group (ports, relays, keys, buttons); 0 for a plain value
};

inline constexpr std::array<SignalRow, 15> kStatusSignals{{
    {Signal::Step, "step", BoardStatus::kStep, 2, 0},
    {Signal::RunState, "run_state", BoardStatus::kRunState, 1, 0},
    {Signal::Port1, "port_1", BoardStatus::kPort1 + 0, 1, 8},
    {Signal::Port2, "port_2", BoardStatus::kPort1 + 1, 1, 8},
    {Signal::Port3, "port_3", BoardStatus::kPort1 + 2, 1, 8},
    {Signal::Port4, "port_4", BoardStatus::kPort1 + 3, 1, 8},
    {Signal::Port5, "port_5", BoardStatus::kPort1 + 4, 1, 8},
    {Signal::Port6, "port_6", BoardStatus::kPort1 + 5, 1, 8},
    {Signal::Port7, "port_7", BoardStatus::kPort1 + 6, 1, 8},
    {Signal::Relays, "relays", BoardStatus::kRelays, 1, 4},
    {Signal::Keys, "keys", BoardStatus::kKeys, 1, 6},
    {Signal::Buttons, "buttons", BoardStatus::kButtons, 1, 4},
    {Signal::VarA, "\xD0\x90", BoardStatus::kVarA, 1, 0}, // А
    {Signal::VarB, "\xD0\x92", BoardStatus::kVarB, 1, 0}, // В
    {Signal::Note, "note", BoardStatus::kSound, 1, 0},
}};

constexpr bool SignalTableFollowsEnum() {
    for (std::size_t i = 0; i < kStatusSignals.size(); ++i)
        if (static_cast<std::size_t>(kStatusSignals[i].signal) != i) return false;
    return true;
}
static_assert(SignalTableFollowsEnum(), "kStatusSignals must list the signals in the enum's order");

constexpr const SignalRow& SignalOf(Signal signal) {
    return kStatusSignals[static_cast<std::size_t>(signal)];
}

constexpr unsigned SignalValue(const BoardStatus& status, const SignalRow& row) {
    unsigned value = 0;
    for (std::size_t i = row.width; i-- > 0;) value = (value << 8) | status.bytes[row.offset + i];
    return value;
}

constexpr unsigned SignalValue(const BoardStatus& status, Signal signal) {
    return SignalValue(status, SignalOf(signal));
}

// The name of a note code as the language writes it ("До", "Соль+"), UTF-8; empty for silence or a
// code the board does not play.
inline std::string NoteName(unsigned code) {
    static constexpr std::array<std::string_view, 7> kNames = {"До", "Ре", "Ми", "Фа", "Соль", "Ля", "Си"};
    if (code < 1 || code > 2 * kNames.size()) return {};
    return std::string(kNames[(code - 1) % kNames.size()]) + (code > kNames.size() ? "+" : "");
}

// The pitch the board sounds for a note code, in Hz: До to Си of the first octave, tuned equally from
// Ля at 440 Hz, and '+' the octave above; 0 for silence or a code the board does not play.
inline double NoteFrequency(unsigned code) {
    static constexpr std::array<int, 7> kSemitonesFromLa = {-9, -7, -5, -4, -2, 0, 2};
    if (code < 1 || code > 2 * kSemitonesFromLa.size()) return 0;
    const std::size_t note = (code - 1) % kSemitonesFromLa.size();
    const int octave       = code > kSemitonesFromLa.size() ? 12 : 0;
    return 440.0 * std::exp2((kSemitonesFromLa[note] + octave) / 12.0);
}

} // namespace quorvel
