// The page's view rules, from the same functions the window calls (src/view): the editor's colours,
// the monitor's words, the running line, the first words of lines; and the status block's layout, so
// that the page copies none of it. Colours cross as 0xRRGGBB numbers.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "language/line_advice.h"
#include "language/program_check.h"
#include "protocol/frame.h"
#include "protocol/status_signals.h"
#include "view/command_keys.h"
#include "view/editor_colours.h"
#include "view/monitor_texts.h"
#include "view/running_line.h"

namespace quorvel::web {
namespace {

using emscripten::val;

std::vector<std::uint16_t> WordLinesOf(const val& lines) {
    return emscripten::convertJSArrayToNumberVector<std::uint16_t>(lines);
}

val Numbers(const std::vector<std::uint16_t>& numbers) {
    val array = val::array();
    for (const std::uint16_t n : numbers) array.call<void>("push", n);
    return array;
}

// {background, text, keyword, value, label, comment, gutterBackground, gutterText, adviceError,
// adviceIgnored, errorLine, runningLine, breakpointLine, errorMark, runningMark, breakpointMark}.
val DeriveColours(double background, double text) {
    const EditorColours c = DeriveEditorColours(static_cast<Rgb>(background), static_cast<Rgb>(text));
    val colours           = val::object();
    const auto set        = [&](const char* name, Rgb rgb) { colours.set(name, static_cast<double>(rgb)); };
    set("background", c.background);
    set("text", c.text);
    set("keyword", c.words[static_cast<int>(WordClass::Keyword)]);
    set("value", c.words[static_cast<int>(WordClass::Value)]);
    set("label", c.words[static_cast<int>(WordClass::Label)]);
    set("comment", c.words[static_cast<int>(WordClass::Comment)]);
    set("gutterBackground", c.gutterBackground);
    set("gutterText", c.gutterText);
    set("adviceError", c.error);
    set("adviceIgnored", c.ignored);
    set("errorLine", c.errorLine);
    set("runningLine", c.runningLine);
    set("breakpointLine", c.breakpointLine);
    set("errorMark", c.errorMark);
    set("runningMark", c.runningMark);
    set("breakpointMark", c.breakpoint);
    return colours;
}

double Contrast(double a, double b) {
    return ContrastRatio(static_cast<Rgb>(a), static_cast<Rgb>(b));
}

std::string LowContrast(double background, double text) {
    return LowContrastText(static_cast<Rgb>(background), static_cast<Rgb>(text));
}

// The first words of the marked lines, of the image whose word lines are given.
val FirstWordsOf(const val& wordLines, const val& marked) {
    const std::vector<std::uint16_t> lines = WordLinesOf(wordLines);
    const std::vector<int> lineNumbers     = emscripten::convertJSArrayToNumberVector<int>(marked);
    return Numbers(FirstWordsOfLines(lines, lineNumbers));
}

// The first word of the line or of the next line that made one; -1: none.
int FirstWordFrom(const val& wordLines, int line) {
    const std::vector<std::uint16_t> lines  = WordLinesOf(wordLines);
    const std::optional<std::uint16_t> word = FirstWordFromLine(lines, line);
    return word ? *word : -1;
}

int RunningLineOf(int runState, int step, bool linkUp, bool uploaded, const val& wordLines) {
    return RunningLine(static_cast<std::uint8_t>(runState), static_cast<std::uint16_t>(step), linkUp,
                       uploaded, WordLinesOf(wordLines));
}

// The status block of the monitor's state (MonitorState: ports, step, keys, relays, buttons, a, b,
// runState), as the board sent it.
BoardStatus StatusOf(const val& state) {
    BoardStatus status;
    const auto byte = [&](std::size_t at, const val& value) { status.bytes[at] = value.as<std::uint8_t>(); };
    const val ports = state["ports"];
    for (std::size_t i = 0; i < 7; ++i) byte(BoardStatus::kPort1 + i, ports[i]);
    const auto step                      = state["step"].as<std::uint16_t>();
    status.bytes[BoardStatus::kStep]     = static_cast<std::uint8_t>(step & 0xFF);
    status.bytes[BoardStatus::kStep + 1] = static_cast<std::uint8_t>(step >> 8);
    byte(BoardStatus::kKeys, state["keys"]);
    byte(BoardStatus::kRelays, state["relays"]);
    byte(BoardStatus::kButtons, state["buttons"]);
    byte(BoardStatus::kVarA, state["a"]);
    byte(BoardStatus::kVarB, state["b"]);
    byte(BoardStatus::kRunState, state["runState"]);
    return status;
}

val Cell(const MonitorCellText& cell) {
    val c = val::object();
    c.set("shown", cell.shown);
    c.set("name", cell.name);
    return c;
}

template <std::size_t N> val Cells(const std::array<MonitorCellText, N>& cells) {
    val array = val::array();
    for (const MonitorCellText& cell : cells) array.call<void>("push", Cell(cell));
    return array;
}

template <std::size_t N> val Texts(const std::array<std::string, N>& texts) {
    val array = val::array();
    for (const std::string& text : texts) array.call<void>("push", text);
    return array;
}

// {step, portValues, portBits, keys, relays, buttons, a, b: {shown, name}, runControl, pagePorts,
// pageStep, pageButtons}: the monitor's words for the state.
val MonitorTextsFor(const val& state) {
    const MonitorTexts t = MonitorTextsOf(StatusOf(state));
    val texts            = val::object();
    texts.set("step", Cell(t.step));
    texts.set("portValues", Cells(t.portValues));
    texts.set("portBits", Cells(t.portBits));
    texts.set("keys", Cells(t.keys));
    texts.set("relays", Cells(t.relays));
    texts.set("buttons", Cells(t.buttons));
    texts.set("a", Cell(t.a));
    texts.set("b", Cell(t.b));
    texts.set("runControl", t.runControl);
    texts.set("pagePorts", Texts(t.pagePorts));
    texts.set("pageStep", t.pageStep);
    texts.set("pageButtons", Texts(t.pageButtons));
    return texts;
}

std::string PortBits(int byte) {
    return PortBitsText(static_cast<std::uint8_t>(byte));
}

// The values of a status block's signals, in the order of the layout's signals; none for an empty block.
val StatusValues(const val& bytes) {
    const std::vector<std::uint8_t> raw = emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
    val values                          = val::array();
    if (raw.size() < BoardStatus::kSize) return values;
    BoardStatus status;
    std::copy_n(raw.begin(), BoardStatus::kSize, status.bytes.begin());
    for (const SignalRow& row : kStatusSignals) values.call<void>("push", SignalValue(status, row));
    return values;
}

// {size, signals: {step, runState, port1 (port_2..7 follow it), relays, keys, buttons, a, b, note},
// signalNames, runState: {running, stopped, atInitialState}}: what a status block holds and where
// the values of StatusValues and of the record's changes are.
val StatusLayout() {
    val signals     = val::object();
    const auto sets = [&](const char* name, Signal signal) { signals.set(name, static_cast<int>(signal)); };
    sets("step", Signal::Step);
    sets("runState", Signal::RunState);
    sets("port1", Signal::Port1);
    sets("relays", Signal::Relays);
    sets("keys", Signal::Keys);
    sets("buttons", Signal::Buttons);
    sets("a", Signal::VarA);
    sets("b", Signal::VarB);
    sets("note", Signal::Note);
    val names = val::array();
    for (const SignalRow& row : kStatusSignals) names.call<void>("push", std::string(row.name));
    val runState = val::object();
    runState.set("running", BoardStatus::kRunning);
    runState.set("stopped", BoardStatus::kStopped);
    runState.set("atInitialState", BoardStatus::kAtInitialState);
    val layout = val::object();
    layout.set("size", static_cast<int>(BoardStatus::kSize));
    layout.set("signals", signals);
    layout.set("signalNames", names);
    layout.set("runState", runState);
    return layout;
}

// KeyMods by name, in its order.
constexpr std::array kModsNames = {"none", "ctrl", "shift", "alt", "shiftOrCtrl"};
static_assert(kModsNames.size() == static_cast<std::size_t>(KeyMods::ShiftOrCtrl) + 1);

// [{action, key, mods, label, aria}]: every command's key in the page, from the one command table.
val CommandKeys() {
    val keys = val::array();
    for (const CommandKey& c : kCommandKeys) {
        val key = val::object();
        key.set("action", std::string(c.command));
        key.set("key", std::string(c.page.key));
        key.set("mods", std::string(kModsNames[static_cast<std::size_t>(c.page.mods)]));
        key.set("label", KeyLabel(c.page));
        key.set("aria", KeyAria(c.page));
        keys.call<void>("push", key);
    }
    return keys;
}

} // namespace

EMSCRIPTEN_BINDINGS(quorvel_view) {
    emscripten::function("commandKeys", &CommandKeys);
    emscripten::function("deriveEditorColours", &DeriveColours);
    emscripten::function("lowContrastText", &LowContrast);
    emscripten::function("contrastRatio", &Contrast);
    emscripten::function("firstWordsOfLines", &FirstWordsOf);
    emscripten::function("firstWordFromLine", &FirstWordFrom);
    emscripten::function("runningLine", &RunningLineOf);
    emscripten::function("monitorTexts", &MonitorTextsFor);
    emscripten::function("portBitsText", &PortBits);
    emscripten::function("statusValues", &StatusValues);
    emscripten::function("statusLayout", &StatusLayout);
}

} // namespace quorvel::web
