#include "ui/window_keys.h"

#include <QApplication>
#include <QWidget>

#include "ui/key_chords.h"

namespace quorvel {

void WindowKeys::Release(const QKeyEvent& key) {
    if (IsCommandKey(key.key()) || Find(key)) lastRelease = {key.key(), key.timestamp()};
}

// An X server repeats a held key as a release and a press with one time stamp. Qt marks the press as a
// repeat only when it finds the press already queued behind the release, which it does not always:
// the time stamps tell it for certain. (Events made up by a program carry no time stamp.)
bool WindowKeys::IsAutoRepeat(const QKeyEvent& key) const {
    if (key.isAutoRepeat()) return true;
    return key.timestamp() != 0 && key.key() == lastRelease.key && key.timestamp() == lastRelease.timestamp;
}

// F1, F5, F8 and F10 follow rules of their own, in every window of the program.
const WindowKeys::Command* WindowKeys::Find(const QKeyEvent& key) const {
    if (IsCommandKey(key.key())) return nullptr;
    for (const Command& command : w.commands)
        if (Matches(WindowKey(command.name), key)) return &command;
    return nullptr;
}

void WindowKeys::Run(std::string_view name) const {
    for (const Command& command : w.commands)
        if (command.name == name) return command.run();
}

bool WindowKeys::Press(QObject* receiver, QKeyEvent* key) {
    const auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || w.menuOpen()) return false;
    const bool noAlt = !(key->modifiers() & Qt::AltModifier);
    // F1 is the help button's key in both modes, as its hint says; the button shows the mode's help.
    const bool helpKey = noAlt && key->key() == Qt::Key_F1;
    const bool ownKey  = key->key() == Qt::Key_F10 && widget->window() == &w.window;
    if (IsCommandKey(key->key())) {
        if (QApplication::activeModalWidget()) return false;
        const bool editorKey = !w.consoleMode() && noAlt && key->key() != Qt::Key_F10;
        if ((helpKey || editorKey || ownKey) && (IsAutoRepeat(*key) || w.busy())) return true; // dropped
    }
    if (helpKey) {
        Run("help");
        return true;
    }
    if (!w.consoleMode() && noAlt && (key->key() == Qt::Key_F5 || key->key() == Qt::Key_F8)) {
        Run(key->key() == Qt::Key_F5 ? "check" : "upload");
        return true;
    }
    if (ownKey) return w.switchMode(key);
    return CommandPress(*key) || w.otherKey(receiver, key);
}

// The file keys act as their buttons do, so in console mode they do nothing, as the buttons do not.
bool WindowKeys::CommandPress(const QKeyEvent& key) {
    const Command* command = Find(key);
    if (!command || QApplication::activeModalWidget()) return false;
    // The run key is Ctrl+Enter: in the console an Enter, with Ctrl or without, stays the console's.
    if (command->name == "run" && w.consoleMode()) return false;
    if (!IsAutoRepeat(key) && !w.busy()) command->run();
    return true;
}

} // namespace quorvel
