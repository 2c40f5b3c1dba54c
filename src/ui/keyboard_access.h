// The main window for a user without a mouse or without sight: the Tab order, Ctrl+Tab out of the text
// areas (whose Tab is text), Escape out of a side window, the arrows through the monitor's cells, the
// text size on Ctrl+plus, Ctrl+minus and Ctrl+0, and F3's advice on the caret's line. Main thread only.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QKeyEvent;
class QObject;
class QWidget;

namespace quorvel {

struct MainControls;
class MonitorPanel;
class SideWindows;
class StepBar;

class KeyboardAccess {
  public:
    struct Wiring {
        QWidget& window;
        MainControls& controls;
        StepBar& stepBar;
        MonitorPanel& monitor;
        SideWindows& sides;
        const std::string& directory;             // the settings file keeps the text size
        std::function<void(bool next)> moveFocus; // the window's next or previous control
        std::function<void(const QString& text)> announce;
    };

    explicit KeyboardAccess(Wiring wiring);

    // True when the key was taken. Not while a modal dialog has the keys.
    bool Key(QObject* receiver, const QKeyEvent& key);
    // The advice of the caret's line, for a user who cannot point at its wavy line: shown there and said.
    void SayCaretLineAdvice();

  private:
    void StepTextZoom(int direction); // +1, -1, or 0 for the design's size

    Wiring w;
};

} // namespace quorvel
