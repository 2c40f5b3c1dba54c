// The keys of the program's windows. F1, F5 and F8 act in every window of the program, with or without
// Shift or Ctrl (Alt combinations pass through); F10 in the main window; then the command table's
// other keys of the main window (the file commands, the timeline, run control, the steps), none of
// which means anything to a text edit. A command key acts on its press alone: never on the
// auto-repeats of a key held down, never while a check, an upload or a console command runs, and not
// while a modal dialog or message box of the program is open (the keys are that dialog's then).
// Main thread only.
#pragma once

#include <QKeyEvent>
#include <functional>
#include <string_view>
#include <vector>

class QObject;
class QWidget;

namespace quorvel {

class WindowKeys {
  public:
    // A command of the table with what it does in the window.
    struct Command {
        std::string_view name;
        std::function<void()> run;
    };
    struct Wiring {
        QWidget& window;
        std::function<bool()> busy;        // a check, an upload or a console command runs
        std::function<bool()> consoleMode; // F5 and F8 are the editor's
        std::function<bool()> menuOpen;    // a menu of the window has the keys, as a dialog would
        std::function<bool(QKeyEvent* key)> switchMode; // F10
        // What the table's commands do here, "help", "check" and "upload" among them; a command with
        // no key (a button's alone) is never a key's.
        std::vector<Command> commands;
        // Keys that are no command (reaching things, the console's): true when taken.
        std::function<bool(QObject* receiver, QKeyEvent* key)> otherKey;
    };

    explicit WindowKeys(Wiring wiring) : w(std::move(wiring)) {}

    bool Press(QObject* receiver, QKeyEvent* key); // true when taken
    void Release(const QKeyEvent& key);
    // A command by its name, as its tool button's click runs it.
    void Run(std::string_view command) const;

  private:
    bool IsAutoRepeat(const QKeyEvent& key) const;
    const Command* Find(const QKeyEvent& key) const;
    bool CommandPress(const QKeyEvent& key);

    Wiring w;
    struct {
        int key                 = 0;
        unsigned long timestamp = 0;
    } lastRelease; // of a command key
};

} // namespace quorvel
