// Every command a key gives, with its key in the window and in the page: one table that both editions
// read, and that later commands join. The page's key differs only where the browser keeps the
// window's for itself (Ctrl+N, Ctrl+T, F6, F7); the checks below keep it so.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

enum class KeyMods : unsigned char {
    None,
    Ctrl,
    Shift,
    Alt,
    ShiftOrCtrl, // with or without Shift or Ctrl, never Alt: the command keys F1, F5, F8 and F10
};

struct KeyChord {
    // "F5", "Enter", or a letter "N" (its place on the keyboard, whatever the layout); empty for a
    // command that no key gives
    std::string_view key;
    KeyMods mods;
};

struct CommandKey {
    std::string_view command; // the page's action name
    KeyChord window;
    KeyChord page;
};

inline constexpr std::array kCommandKeys = {
    CommandKey{"help", {"F1", KeyMods::ShiftOrCtrl}, {"F1", KeyMods::ShiftOrCtrl}},
    CommandKey{"check", {"F5", KeyMods::ShiftOrCtrl}, {"F5", KeyMods::ShiftOrCtrl}},
    CommandKey{"upload", {"F8", KeyMods::ShiftOrCtrl}, {"F8", KeyMods::ShiftOrCtrl}},
    // The check, the upload and Старт in one. Taken before the editor sees it: it breaks no line.
    CommandKey{"run", {"Enter", KeyMods::Ctrl}, {"Enter", KeyMods::Ctrl}},
    CommandKey{"console", {"F10", KeyMods::ShiftOrCtrl}, {"F10", KeyMods::ShiftOrCtrl}},
    CommandKey{"new", {"N", KeyMods::Ctrl}, {"N", KeyMods::Alt}},
    CommandKey{"timeline", {"T", KeyMods::Ctrl}, {"T", KeyMods::Alt}},
    CommandKey{"open", {"O", KeyMods::Ctrl}, {"O", KeyMods::Ctrl}},
    CommandKey{"examples", {"E", KeyMods::Ctrl}, {"E", KeyMods::Ctrl}},
    CommandKey{"save", {"S", KeyMods::Ctrl}, {"S", KeyMods::Ctrl}},
    CommandKey{"print", {"P", KeyMods::Ctrl}, {"P", KeyMods::Ctrl}},
    // Run control: in the page Старт and Стоп join в Исходное on F9.
    CommandKey{"play", {"F6", KeyMods::None}, {"F9", KeyMods::Shift}},
    CommandKey{"stop", {"F7", KeyMods::None}, {"F9", KeyMods::Ctrl}},
    CommandKey{"back", {"F9", KeyMods::None}, {"F9", KeyMods::None}},
    CommandKey{"step", {"F2", KeyMods::None}, {"F2", KeyMods::None}},
    // The caret line's advice; a page may take F3 from the browser's find.
    CommandKey{"lineAdvice", {"F3", KeyMods::None}, {"F3", KeyMods::None}},
    CommandKey{"runToCursor", {"F4", KeyMods::None}, {"F4", KeyMods::None}},
    CommandKey{"breakpoint", {"B", KeyMods::Ctrl}, {"B", KeyMods::Ctrl}},
    // A lesson task: its file opened beside the editor, and the pupil's program judged against it.
    CommandKey{"openTask", {"D", KeyMods::Ctrl}, {"D", KeyMods::Ctrl}},
    CommandKey{"checkTask", {"K", KeyMods::Ctrl}, {"K", KeyMods::Ctrl}},
    // A link that carries the program (and the open task) to the page, copied: a button's alone.
    CommandKey{"share", {}, {}},
    // The work handed in as one file for the teacher: a button of the task's panel, with no key.
    CommandKey{"handIn", {}, {}},
    // The page's side list of the programs the browser keeps, the examples and the tasks; the window
    // has its folders instead, so no key of its own.
    CommandKey{"programs", {}, {"M", KeyMods::Alt}},
};

// Whether one chord can be the other's key press: the same key, and modifiers that a press can have
// for both.
constexpr bool Overlap(KeyChord a, KeyChord b) {
    if (a.key.empty() || b.key.empty()) return false; // a command without a key
    if (a.key != b.key) return false;
    if (a.mods == b.mods) return true;
    const auto withoutAlt = [](KeyMods m) { return m != KeyMods::Alt; };
    if (a.mods == KeyMods::ShiftOrCtrl) return withoutAlt(b.mods);
    if (b.mods == KeyMods::ShiftOrCtrl) return withoutAlt(a.mods);
    return false;
}

// The keys the browser keeps for itself whatever a page does: a new window, a new tab, closing the
// tab; the address bar and caret browsing; full screen and the developer tools.
inline constexpr std::array kBrowserKeys = {
    KeyChord{"N", KeyMods::Ctrl},          KeyChord{"T", KeyMods::Ctrl},
    KeyChord{"W", KeyMods::Ctrl},          KeyChord{"F6", KeyMods::ShiftOrCtrl},
    KeyChord{"F7", KeyMods::ShiftOrCtrl},  KeyChord{"F11", KeyMods::ShiftOrCtrl},
    KeyChord{"F12", KeyMods::ShiftOrCtrl},
};

template <typename Edition> constexpr bool KeysDistinct(Edition edition) {
    for (std::size_t i = 0; i < kCommandKeys.size(); ++i)
        for (std::size_t j = i + 1; j < kCommandKeys.size(); ++j)
            if (kCommandKeys[i].command == kCommandKeys[j].command ||
                Overlap(edition(kCommandKeys[i]), edition(kCommandKeys[j])))
                return false;
    return true;
}

constexpr bool PageLeavesTheBrowsersKeys() {
    for (const CommandKey& c : kCommandKeys)
        for (const KeyChord& kept : kBrowserKeys)
            if (Overlap(c.page, kept)) return false;
    return true;
}

static_assert(KeysDistinct([](const CommandKey& c) { return c.window; }), "two commands share a window key");
static_assert(KeysDistinct([](const CommandKey& c) { return c.page; }), "two commands share a page key");
static_assert(PageLeavesTheBrowsersKeys(), "a page key is one the browser keeps");

// The window's key of a command; none ({}) for a command the table does not hold.
KeyChord WindowKey(std::string_view command);

// A chord as a hint writes it ("Ctrl+O", "Shift+F9", "F5") and as aria-keyshortcuts names it
// ("Control+O").
std::string KeyLabel(KeyChord chord);
std::string KeyAria(KeyChord chord);

} // namespace quorvel
