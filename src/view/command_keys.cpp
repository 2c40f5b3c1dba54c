/*
 * Finds a command's window key by a linear search of the table and writes chords as text, the two
 * written forms differing only in the word for Ctrl.
 */
#include "view/command_keys.h"

namespace quorvel {
namespace {

std::string Written(KeyChord chord, std::string_view ctrl) {
    std::string text;
    switch (chord.mods) {
    case KeyMods::Ctrl:
        text = std::string(ctrl) + "+";
        break;
    case KeyMods::Shift:
        text = "Shift+";
        break;
    case KeyMods::Alt:
        text = "Alt+";
        break;
    case KeyMods::None:
    // Optional modifiers are not written: F5 with ShiftOrCtrl gives plain "F5".
    case KeyMods::ShiftOrCtrl:
        break;
    }
    return text + std::string(chord.key);
}

} // namespace

KeyChord WindowKey(std::string_view command) {
    for (const CommandKey& c : kCommandKeys)
        if (c.command == command) return c.window;
    return {};
}

std::string KeyLabel(KeyChord chord) {
    return Written(chord, "Ctrl");
}

std::string KeyAria(KeyChord chord) {
    return Written(chord, "Control");
}

} // namespace quorvel
