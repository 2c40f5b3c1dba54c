// The monitor panel's words: what each cell shows and what a screen reader says of it, and the
// run-state words of run control, from one status block. Both editions show these; the page's panel
// has one cell a port and names its cells by the caption it shows, and keeps those few names its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/frame.h"

namespace quorvel {

// What the cells show.
std::string DecimalText(unsigned value);     // a port, the step, А, В: "165"
std::string PortBitsText(std::uint8_t byte); // line 8 first: "10100101"

// The lit cells: a key, a relay, a button of the board.
enum class Lamp : std::uint8_t { Key, Relay, Button };
std::string LampCaption(Lamp lamp, int number);       // "ключ_1", "реле_1", "кн_1"
std::string_view OnOffWord(bool on);                  // "вкл", "выкл"
std::string LampName(Lamp lamp, int number, bool on); // "ключ_1: вкл", "кн_1: нажата"

// What a screen reader says of a cell that shows `shown`.
std::string StepName(std::string_view shown);               // "шаг: 12"
std::string PortName(int port, std::string_view shown);     // "порт_1: 165"
std::string PortBitsName(int port, std::string_view shown); // "порт_1, линии 8…1: 10100101"
std::string VariableName(bool b, std::string_view shown);   // "А: 7", "В: 7"

// What the board's program does, from the run-state byte; and run control named by it.
std::string_view RunStateText(std::uint8_t runState); // "программа работает"
std::string RunControlName(std::uint8_t runState); // "управление: программа работает"

struct MonitorCellText {
    std::string shown; // a lit cell's shows its state's word
    std::string name;
};

struct MonitorTexts {
    MonitorCellText step;
    std::array<MonitorCellText, 7> portValues, portBits;
    std::array<MonitorCellText, 6> keys;
    std::array<MonitorCellText, 4> relays, buttons;
    MonitorCellText a, b;
    std::string runControl;
    // The page's panel: one cell a port, showing both ("порт_1: 165 (10100101)"); the step named by
    // its caption "ШАГ"; a button by the word its cell shows ("кн_1: вкл").
    std::array<std::string, 7> pagePorts;
    std::string pageStep;
    std::array<std::string, 4> pageButtons;
};

MonitorTexts MonitorTextsOf(const BoardStatus& status);

} // namespace quorvel
