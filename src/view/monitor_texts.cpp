/*
 * Turns one status block into the strings of the monitor panel. MonitorTextsOf reads the bytes,
 * formats each value once and passes the result to the naming functions, so a cell's visible text
 * and its spoken name cannot disagree about the value. The naming functions share one form, the
 * caption, a colon and what is shown, and hold no state between calls.
 */
#include "view/monitor_texts.h"

namespace quorvel {
namespace {

struct LampWords {
    std::string_view caption, on, off;
};

// Indexed by the Lamp value, so the rows must stand in the order of the enumeration.
constexpr std::array<LampWords, 3> kLamps{{
    {"ключ_", "вкл", "выкл"},
    {"реле_", "вкл", "выкл"},
    {"кн_", "нажата", "отпущена"},
}};
// This checks the number of rows, not their order, and it counts on Button being the last lamp.
static_assert(kLamps.size() == static_cast<std::size_t>(Lamp::Button) + 1, "a row for every lamp");

const LampWords& WordsOf(Lamp lamp) {
    return kLamps[static_cast<std::size_t>(lamp)];
}

std::string Named(std::string_view caption, std::string_view shown) {
    std::string name(caption);
    name += ": ";
    name += shown;
    return name;
}

// Bit 0 is the lowest; `bit` has to stay within 0..7 to pick from a single byte.
bool Bit(const BoardStatus& status, std::size_t byte, std::size_t bit) {
    return ((status.bytes[byte] >> bit) & 1u) != 0;
}

} // namespace

std::string DecimalText(unsigned value) {
    return std::to_string(value);
}

std::string PortBitsText(std::uint8_t byte) {
    std::string bits(8, '0');
    // The highest bit comes first in the string: 6 gives "00000110".
    for (std::size_t i = 0; i < 8; ++i)
        if ((byte >> (7 - i)) & 1u) bits[i] = '1';
    return bits;
}

std::string LampCaption(Lamp lamp, int number) {
    return std::string(WordsOf(lamp).caption) + std::to_string(number);
}

std::string_view OnOffWord(bool on) {
    return on ? "вкл" : "выкл";
}

std::string LampName(Lamp lamp, int number, bool on) {
    return Named(LampCaption(lamp, number), on ? WordsOf(lamp).on : WordsOf(lamp).off);
}

std::string StepName(std::string_view shown) {
    return Named("шаг", shown);
}

std::string PortName(int port, std::string_view shown) {
    return Named("порт_" + std::to_string(port), shown);
}

std::string PortBitsName(int port, std::string_view shown) {
    return Named("порт_" + std::to_string(port) + ", линии 8…1", shown);
}

std::string VariableName(bool b, std::string_view shown) {
    return Named(b ? "В" : "А", shown);
}

std::string_view RunStateText(std::uint8_t runState) {
    // Running is tested first, so it wins if both bits are set; with neither set the program is in
    // its initial state.
    if (runState & BoardStatus::kRunning) return "программа работает";
    if (runState & BoardStatus::kStopped) return "программа остановлена";
    return "программа в исходном";
}

std::string RunControlName(std::uint8_t runState) {
    return Named("управление", RunStateText(runState));
}

MonitorTexts MonitorTextsOf(const BoardStatus& status) {
    MonitorTexts t;
    const std::string step = DecimalText(status.Step());
    t.step                 = {step, StepName(step)};
    t.pageStep             = Named("ШАГ", step);
    // Ports are numbered from 1 and the arrays from 0.
    for (int port = 1; port <= 7; ++port) {
        const auto i            = static_cast<std::size_t>(port - 1);
        const std::string value = DecimalText(status.Port(port));
        const std::string bits  = PortBitsText(status.Port(port));
        t.portValues[i]         = {value, PortName(port, value)};
        t.portBits[i]           = {bits, PortBitsName(port, bits)};
        t.pagePorts[i]          = PortName(port, value + " (" + bits + ")");
    }
    // Generic because the arrays differ in length, and that length decides how many bits are read:
    // six for the keys, four for the relays and the buttons. Bit 0 belongs to lamp 1.
    const auto lamps = [&](auto& cells, Lamp lamp, std::size_t byte) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const bool on = Bit(status, byte, i);
            cells[i]      = {std::string(OnOffWord(on)), LampName(lamp, static_cast<int>(i) + 1, on)};
        }
    };
    lamps(t.keys, Lamp::Key, BoardStatus::kKeys);
    lamps(t.relays, Lamp::Relay, BoardStatus::kRelays);
    lamps(t.buttons, Lamp::Button, BoardStatus::kButtons);
    // Has to follow the filling of `buttons`, whose shown word it reuses: a pressed button is
    // "кн_1: вкл" here and "кн_1: нажата" in its cell's name.
    for (std::size_t i = 0; i < t.buttons.size(); ++i)
        t.pageButtons[i] = Named(LampCaption(Lamp::Button, static_cast<int>(i) + 1), t.buttons[i].shown);
    const std::string a = DecimalText(status.bytes[BoardStatus::kVarA]);
    const std::string b = DecimalText(status.bytes[BoardStatus::kVarB]);
    t.a                 = {a, VariableName(false, a)};
    t.b                 = {b, VariableName(true, b)};
    t.runControl        = RunControlName(status.bytes[BoardStatus::kRunState]);
    return t;
}

} // namespace quorvel
