// The view rules both front ends show: the editor's colours for every choice of the settings, the
// monitor's words, the running line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "language/line_advice.h"
#include "protocol/frame.h"
#include "settings/settings.h"
#include "view/classroom.h"
#include "view/command_keys.h"
#include "view/editor_colours.h"
#include "view/monitor_texts.h"
#include "view/running_line.h"

namespace quorvel {
namespace {

// Six upper-case digits with leading zeros, so 0x28C850 gives "28C850" and 0x000080 gives
// "000080". The buffer has room for these and the terminating null. Besides labelling failures,
// the text is compared exactly with literals below, so the case of the digits matters.
std::string Hex(Rgb rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

// Every background and text colour the settings offer: the derived colours keep their contrast, and
// each mark keeps its own against every surface it is drawn on or beside in either edition: the
// window draws the error bar and the running arrow in the gutter, by their line's tint; the page draws
// the bar and the frame on the line's tint, by the gutter and the lines around.
// A test closes the help, the examples and sharing, by their command names, and only while a task is
// open; every other command stays.
TEST(ClassroomTest, WhatATestCloses) {
    const struct {
        const char* command;
        bool test, taskOpen, closed;
    } rows[] = {
        {"help", true, true, true},       {"examples", true, true, true}, {"share", true, true, true},
        {"help", true, false, false},     {"help", false, true, false},   {"examples", false, false, false},
        {"check", true, true, false},     {"openTask", true, true, false}, {"checkTask", true, true, false},
        {"settings", true, true, false},  {"Help", true, true, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ClosedForTest(row.command, row.test, row.taskOpen), row.closed)
            << row.command << " test " << row.test << " task " << row.taskOpen;
}

// Every background and text colour the settings offer: the derived colours keep their contrast, and
// each mark keeps its own against every surface it is drawn on or beside in either edition: the
// window draws the error bar and the running arrow in the gutter, by their line's tint; the page draws
// the bar and the frame on the line's tint, by the gutter and the lines around.
TEST(EditorColoursTest, LegibleOnEveryChoiceOfTheSettings) {
    // Both loops run until the table returns nothing for an index, so a colour added to the
    // settings is tested without a change here. The same condition makes the dereferences in the
    // body valid.
    for (int bg = 0; EditorColorTable::Background(bg); ++bg) {
        // Pairs whose text equals the background are not skipped, and the text's own contrast is
        // not asserted: the derived colours have to be legible even where the chosen text is not.
        for (int fg = 0; EditorColorTable::Text(fg); ++fg) {
            const Rgb background  = *EditorColorTable::Background(bg);
            const Rgb text        = *EditorColorTable::Text(fg);
            const EditorColours c = DeriveEditorColours(background, text);
            const std::string pair = Hex(background) + " / " + Hex(text);
            // Seeded with the text colour, so four word colours that differ from it and from one
            // another bring the set to five. A single repeat leaves four and fails the size check.
            std::set<Rgb> distinct{text};
            for (const Rgb word : c.words) {
                EXPECT_GE(ContrastRatio(word, background), kMinimumContrast) << pair << ": " << Hex(word);
                distinct.insert(word);
            }
            EXPECT_EQ(distinct.size(), 5u) << pair << ": a word colour is the text's or another's";
            EXPECT_GE(ContrastRatio(c.gutterText, c.gutterBackground), kMinimumContrast) << pair;
            // Marks are held to kMarkContrast, while words and gutter text are held to
            // kMinimumContrast. A mark drawn on a new surface needs a row here, since the loop
            // checks just the pairs listed.
            const struct {
                const char* what;
                Rgb mark, under;
            } rows[] = {
                {"error bar / gutter", c.errorMark, c.gutterBackground},
                {"error bar / background", c.errorMark, c.background},
                {"error bar / its tint", c.errorMark, c.errorLine},
                {"running mark / gutter", c.runningMark, c.gutterBackground},
                {"running mark / background", c.runningMark, c.background},
                {"running mark / its tint", c.runningMark, c.runningLine},
                {"breakpoint / gutter", c.breakpoint, c.gutterBackground},
            };
            for (const auto& row : rows)
                EXPECT_GE(ContrastRatio(row.mark, row.under), kMarkContrast)
                    << pair << ": " << row.what << " " << Hex(row.mark) << " on " << Hex(row.under);
            // A mark keeps its hue: moved in lightness only, never to grey.
            for (const Rgb mark : {c.errorMark, c.runningMark, c.breakpoint}) {
                // The spread between the strongest and weakest channel stands for the hue: a grey
                // has equal channels and a spread of 0, while 0xE62828 has 230 - 40 = 190.
                const int r = (mark >> 16) & 0xFF, g = (mark >> 8) & 0xFF, b = mark & 0xFF;
                EXPECT_GT(std::max({r, g, b}) - std::min({r, g, b}), 76) << pair << ": " << Hex(mark);
            }
        }
    }
    // On black the pure hues are far enough already.
    const EditorColours black = DeriveEditorColours(0x000000, 0xFFFFFF);
    // Compared as hex text rather than as numbers, so that a failure prints the colours in the
    // form they are written in the code.
    EXPECT_EQ(Hex(black.errorMark), "E62828");
    EXPECT_EQ(Hex(black.runningMark), "28C850");
    EXPECT_EQ(Hex(black.breakpoint), "DC1E1E");
}

// What the window derived for each pair of the table before the colours were the core's (Qt's colours
// keep 16 bits a channel between the steps, the core doubles: a unit or two of rounding): keyword,
// value, label, comment, gutter background, gutter text, error line, running line.
TEST(EditorColoursTest, TheWindowsColoursForEveryPair) {
    // Three backgrounds by five text colours. Text close to a word's usual hue moves that word to
    // another one: yellow text turns the value colour on black from f3ad68 to f368ad, and cyan or
    // blue text changes the keyword colour. The label keeps its colour for a given background, and
    // the two line tints depend on the background alone.
    const struct {
        Rgb background, text;
        std::array<Rgb, 8> colours;
    } rows[] = {
        {0x000000, 0x000000, {0x68b9f3, 0xf3ad68, 0x68f368, 0x757575, 0x000000, 0x757575, 0x400b0b, 0x0c3c18}},
        {0x000000, 0xffff00, {0x68b9f3, 0xf368ad, 0x68f368, 0x8c8c00, 0x141400, 0x8a8a00, 0x400b0b, 0x0c3c18}},
        {0x000000, 0x00ffff, {0xa268f3, 0xf3ad68, 0x68f368, 0x008c8c, 0x001414, 0x009494, 0x400b0b, 0x0c3c18}},
        {0x000000, 0x0000ff, {0x68f3e7, 0xf3ad68, 0x68f368, 0x6363ff, 0x000014, 0x6161ff, 0x400b0b, 0x0c3c18}},
        {0x000000, 0xffffff, {0x68b9f3, 0xf3ad68, 0x68f368, 0x8c8c8c, 0x141414, 0x808080, 0x400b0b, 0x0c3c18}},
        {0x000080, 0x000000, {0x68b9f3, 0xf3ad68, 0x68f368, 0x8181ff, 0x000076, 0x7d7dff, 0x400b67, 0x0c3c72}},
        {0x000080, 0xffff00, {0x68b9f3, 0xf368ad, 0x68f368, 0x8c8c3a, 0x141476, 0x94944a, 0x400b67, 0x0c3c72}},
        {0x000080, 0x00ffff, {0xa871f4, 0xf3ad68, 0x68f368, 0x0093d0, 0x00148a, 0x009be8, 0x400b67, 0x0c3c72}},
        {0x000080, 0x0000ff, {0x68f3e7, 0xf3ad68, 0x68f368, 0x7e7eff, 0x00008a, 0x8282ff, 0x400b67, 0x0c3c72}},
        {0x000080, 0xffffff, {0x68b9f3, 0xf3ad68, 0x68f368, 0x8c8cc6, 0x14148a, 0x8d8dc6, 0x400b67, 0x0c3c72}},
        {0xffffff, 0x000000, {0x0d63a0, 0xa0570d, 0x0b840b, 0x737373, 0xebebeb, 0x666666, 0xf8c3c3, 0xbfefcb}},
        {0xffffff, 0xffff00, {0x0d63a0, 0xa00d57, 0x0b840b, 0x737300, 0xffffeb, 0x757500, 0xf8c3c3, 0xbfefcb}},
        {0xffffff, 0x00ffff, {0x4a0da0, 0xa0570d, 0x0b840b, 0x007d7d, 0xebffff, 0x007f7f, 0xf8c3c3, 0xbfefcb}},
        {0xffffff, 0x0000ff, {0x0b847a, 0xa0570d, 0x0b840b, 0x5e5eff, 0xebebff, 0x4c4cff, 0xf8c3c3, 0xbfefcb}},
        {0xffffff, 0xffffff, {0x0d63a0, 0xa0570d, 0x0b840b, 0x757575, 0xffffff, 0x757575, 0xf8c3c3, 0xbfefcb}},
    };
    // The largest difference in a single channel, not a sum: 0x68B9F3 and 0x69B9F1 differ by 1, 0
    // and 2, which gives 2. Each channel becomes an int before the subtraction, so a negative
    // difference reaches abs as such instead of wrapping round.
    const auto channelsApart = [](Rgb a, Rgb b) {
        int most = 0;
        for (int shift : {16, 8, 0})
            most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
        return most;
    };
    for (const auto& row : rows) {
        const EditorColours c = DeriveEditorColours(row.background, row.text);
        // The order must match the columns of the table above, because the two are compared by
        // index. Words are picked by their WordClass, so the test does not depend on the order in
        // which that enumeration lists them.
        const Rgb got[]       = {c.words[static_cast<int>(WordClass::Keyword)], c.words[static_cast<int>(WordClass::Value)],
                                 c.words[static_cast<int>(WordClass::Label)],   c.words[static_cast<int>(WordClass::Comment)],
                                 c.gutterBackground,                           c.gutterText,
                                 c.errorLine,                                  c.runningLine};
        // The bound comes from got, which has eight entries like the colours array; a column added
        // to one has to be added to the other. The index goes into the failure message, where 0 is
        // the keyword and 7 the running line.
        for (std::size_t i = 0; i < std::size(got); ++i)
            EXPECT_LE(channelsApart(got[i], row.colours[i]), 2)
                << Hex(row.background) << " / " << Hex(row.text) << ": " << i << " " << Hex(got[i]) << " for "
                << Hex(row.colours[i]);
    }
}

// A pair below the limit yields the whole sentence with the measured ratio to one decimal, and a
// readable pair yields an empty string. White on white shows the lowest possible ratio, 1.0. The
// background is the first argument, the text the second.
TEST(EditorColoursTest, TheSettingsSayWhenTheTextIsHardToRead) {
    const struct {
        Rgb background, text;
        const char* said;
    } rows[] = {
        {0xFFFFFF, 0xFFFFFF, "текст плохо виден на этом фоне: контраст 1.0 : 1, нужно от 4.5 : 1"},
        {0x000080, 0x0000FF, "текст плохо виден на этом фоне: контраст 1.9 : 1, нужно от 4.5 : 1"},
        {0xFFFFFF, 0xFFFF00, "текст плохо виден на этом фоне: контраст 1.1 : 1, нужно от 4.5 : 1"},
        {0x000000, 0xFFFF00, ""},
        {0xFFFFFF, 0x000000, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LowContrastText(row.background, row.text), row.said) << Hex(row.background) << " / " << Hex(row.text);
}

// Builds a status from (position, value) pairs, leaving the other bytes as BoardStatus initialises
// them; the tests count on those being zero. A position given twice keeps the later value.
BoardStatus Status(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
    BoardStatus status;
    for (const auto& [at, value] : bytes) status.bytes[at] = value;
    return status;
}

TEST(MonitorTextsTest, EveryCellShowsAndSaysItsValue) {
    // The bits are chosen so that a shifted index shows up. Keys 0x21 sets bits 0 and 5, which are
    // keys 1 and 6; relays 0x08 sets bit 3, relay 4; buttons 0x02 sets bit 1, button 2. Port 1
    // holds 0xA5, which is 165 or 10100101. The step has both bytes at 0xFF, the largest value it
    // can show, so this row does not depend on their order.
    const BoardStatus status = Status({{BoardStatus::kPort1, 0xA5},
                                       {BoardStatus::kPort1 + 1, 0x04},
                                       {BoardStatus::kStep, 0xFF},
                                       {BoardStatus::kStep + 1, 0xFF},
                                       {BoardStatus::kKeys, 0x21},
                                       {BoardStatus::kRelays, 0x08},
                                       {BoardStatus::kButtons, 0x02},
                                       {BoardStatus::kVarA, 200},
                                       {BoardStatus::kVarB, 7},
                                       {BoardStatus::kRunState, BoardStatus::kRunning}});
    const MonitorTexts t = MonitorTextsOf(status);
    const struct {
        // A reference into t, not a copy, so t has to outlive the rows.
        const std::string& text;
        const char* expected;
    } rows[] = {
        {t.step.shown, "65535"},
        {t.step.name, "шаг: 65535"},
        {t.pageStep, "ШАГ: 65535"},
        {t.portValues[0].shown, "165"},
        {t.portValues[0].name, "порт_1: 165"},
        {t.portBits[0].shown, "10100101"},
        {t.portBits[0].name, "порт_1, линии 8…1: 10100101"},
        {t.pagePorts[0], "порт_1: 165 (10100101)"},
        {t.pagePorts[1], "порт_2: 4 (00000100)"},
        {t.portValues[6].shown, "0"},
        {t.portBits[6].shown, "00000000"},
        {t.keys[0].shown, "вкл"},
        {t.keys[0].name, "ключ_1: вкл"},
        {t.keys[1].name, "ключ_2: выкл"},
        {t.keys[5].name, "ключ_6: вкл"},
        {t.relays[3].name, "реле_4: вкл"},
        {t.relays[0].shown, "выкл"},
        {t.buttons[1].shown, "вкл"},
        {t.buttons[1].name, "кн_2: нажата"},
        {t.buttons[0].name, "кн_1: отпущена"},
        {t.pageButtons[1], "кн_2: вкл"},
        {t.pageButtons[0], "кн_1: выкл"},
        {t.a.shown, "200"},
        {t.a.name, "А: 200"},
        {t.b.name, "В: 7"},
        {t.runControl, "управление: программа работает"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.text, row.expected);
    // The window names a cell by what it shows, its design caption too before the first status.
    EXPECT_EQ(StepName("0000"), "шаг: 0000");
    // The number is counted from 1 as it is displayed, unlike the arrays above, where
    // portValues[0] is port 1.
    EXPECT_EQ(PortName(3, "255"), "порт_3: 255");
}

TEST(MonitorTextsTest, RunStateWords) {
    // Running wins when the stopped bit is set as well, and a state with no bit set reads the same
    // as the initial state.
    const struct {
        std::uint8_t runState;
        const char* said;
    } rows[] = {
        {BoardStatus::kRunning, "программа работает"},
        {BoardStatus::kStopped, "программа остановлена"},
        {BoardStatus::kAtInitialState, "программа в исходном"},
        {0, "программа в исходном"},
        {BoardStatus::kRunning | BoardStatus::kStopped, "программа работает"},
    };
    for (const auto& row : rows) {
        // The cast makes the message print a number; a std::uint8_t would be streamed as a
        // character.
        EXPECT_EQ(RunStateText(row.runState), row.said) << int(row.runState);
        EXPECT_EQ(RunControlName(row.runState), std::string("управление: ") + row.said) << int(row.runState);
    }
}

// The line of the word the board is at, while the board runs the program on the screen, or stands
// stopped at a word of it.
TEST(RunningLineTest, TheBoardsWordOnTheScreen) {
    const std::vector<std::uint16_t> lines = {2, 2, 3, 5};
    const struct {
        const char* what;
        std::uint8_t runState;
        std::uint16_t step;
        bool linkUp, uploaded;
        int line;
    } rows[] = {
        {"running", BoardStatus::kRunning, 2, true, true, 3},
        {"stopped at a word", BoardStatus::kStopped, 3, true, true, 5},
        {"the second word of a line", BoardStatus::kRunning, 1, true, true, 2},
        {"at the initial state", BoardStatus::kAtInitialState, 0, true, true, 0},
        {"no link", BoardStatus::kRunning, 2, false, true, 0},
        {"another program on the board", BoardStatus::kRunning, 2, true, false, 0},
        {"a step past the image", BoardStatus::kRunning, 4, true, true, 0},
        {"the step's high byte", BoardStatus::kRunning, 0x0102, true, true, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RunningLine(row.runState, row.step, row.linkUp, row.uploaded, lines), row.line) << row.what;
}

// Whether two chords can be the same key press: what the table's checks build on.
TEST(CommandKeysTest, ChordsThatOneKeyPressCanBe) {
    const struct {
        KeyChord a, b;
        bool overlap;
    } rows[] = {
        {{"F5", KeyMods::ShiftOrCtrl}, {"F5", KeyMods::Ctrl}, true},
        {{"F5", KeyMods::ShiftOrCtrl}, {"F5", KeyMods::None}, true},
        {{"F5", KeyMods::ShiftOrCtrl}, {"F5", KeyMods::Alt}, false},
        {{"F9", KeyMods::Shift}, {"F9", KeyMods::Ctrl}, false},
        {{"N", KeyMods::Ctrl}, {"N", KeyMods::Alt}, false},
        {{"N", KeyMods::Ctrl}, {"O", KeyMods::Ctrl}, false},
        {{"F1", KeyMods::ShiftOrCtrl}, {"F10", KeyMods::ShiftOrCtrl}, false},
        // Commands with no key never share one.
        {{"", KeyMods::None}, {"", KeyMods::None}, false},
        {{"", KeyMods::ShiftOrCtrl}, {"F5", KeyMods::ShiftOrCtrl}, false},
        {{}, {"M", KeyMods::Alt}, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Overlap(row.a, row.b), row.overlap) << row.a.key << " / " << row.b.key;
        EXPECT_EQ(Overlap(row.b, row.a), row.overlap) << row.b.key << " / " << row.a.key;
    }
}

TEST(CommandKeysTest, KeysAsAHintWritesThemAndAsAReaderNamesThem) {
    const struct {
        KeyChord chord;
        const char* label;
        const char* aria;
    } rows[] = {
        {{"F5", KeyMods::ShiftOrCtrl}, "F5", "F5"},
        {{"O", KeyMods::Ctrl}, "Ctrl+O", "Control+O"},
        {{"F9", KeyMods::Shift}, "Shift+F9", "Shift+F9"},
        {{"N", KeyMods::Alt}, "Alt+N", "Alt+N"},
        {{"F2", KeyMods::None}, "F2", "F2"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(KeyLabel(row.chord), row.label) << row.label;
        EXPECT_EQ(KeyAria(row.chord), row.aria) << row.label;
    }
    // The window keeps the keys the browser takes from a page.
    EXPECT_EQ(WindowKey("play").key, "F6");
    EXPECT_EQ(WindowKey("new").mods, KeyMods::Ctrl);
    EXPECT_TRUE(WindowKey("none").key.empty());
    // A command no key gives overlaps none, another such command included.
    EXPECT_TRUE(WindowKey("share").key.empty());
    EXPECT_FALSE(Overlap(WindowKey("share"), KeyChord{}));
}

} // namespace
} // namespace quorvel
