#include "ui/key_chords.h"

#include <string_view>

namespace quorvel {
namespace {

// The Qt key of a chord's key: "F5", "Enter" (the main one; the keypad's is the same chord) or a letter.
int QtKeyOf(std::string_view key) {
    if (key == "Enter") return Qt::Key_Return;
    if (key.size() > 1 && key.front() == 'F') {
        int n = 0;
        for (const char c : key.substr(1)) n = n * 10 + (c - '0');
        return Qt::Key_F1 + n - 1;
    }
    return key.size() == 1 ? Qt::Key_A + (key.front() - 'A') : Qt::Key_unknown;
}

} // namespace

bool Matches(KeyChord chord, const QKeyEvent& key) {
    // A command with no key: Qt reports keys it cannot name as Key_unknown, which is none of them.
    const int pressed = key.key() == Qt::Key_Enter ? Qt::Key_Return : key.key();
    if (chord.key.empty() || QtKeyOf(chord.key) != pressed) return false;
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    switch (chord.mods) {
    case KeyMods::None:
        return mods == Qt::NoModifier;
    case KeyMods::Ctrl:
        return mods == Qt::ControlModifier;
    case KeyMods::Shift:
        return mods == Qt::ShiftModifier;
    case KeyMods::Alt:
        return mods == Qt::AltModifier;
    case KeyMods::ShiftOrCtrl:
        return !(mods & Qt::AltModifier);
    }
    return false;
}

bool IsCommandKey(int key) {
    for (const CommandKey& c : kCommandKeys)
        if (c.window.mods == KeyMods::ShiftOrCtrl && QtKeyOf(c.window.key) == key) return true;
    return false;
}

} // namespace quorvel
