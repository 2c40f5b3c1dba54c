// Windows that stand beside the main window: the help windows at its right edge, the virtual board's
// window at its left; the timeline below it. They follow the main window, but never leave the screen: a window that would
// stand off the available area is placed inside it, overlapping the main window's edge if there is no
// room. A window the user moved away stays where the user put it until the main window moves.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QString;
class QWidget;

namespace quorvel {

enum class DockSide { Left, Right };

// Where a window of frame size `size` goes beside the main window's frame, within `available`.
QPoint DockedPosition(const QRect& mainFrame, QSize size, DockSide side, const QRect& available);

// Where the main window's frame goes so that it and the windows beside it (their widths, 0 for none)
// fit the available area as far as they can: the group centred when it fits; otherwise the main
// window whole, with the left window as far in view as that allows.
QPoint GroupedMainPosition(QSize mainFrame, int leftWidth, int rightWidth, const QRect& available);

// Where a window that belongs below the main window goes (its frame, within `available`): below the main
// window's frame where one at least `compactHeight` tall fits there (as large as `preferred` and the room
// allow, centred under the main window); otherwise `compactHeight` tall at the bottom of the available
// area, beside `keep` (a part of the main window to leave in view; empty for none) where that leaves
// at least `minWidth`, else across the whole width. `compact` says which.
struct BelowPlacement {
    QRect frame;
    bool compact;
};
BelowPlacement PlaceBelow(const QRect& mainFrame, QSize preferred, int compactHeight, int minWidth,
                          const QRect& keep, const QRect& available);

// Gives a window that stands beside the main window its title, its fixed size and a title bar with only
// a close box; it shows without taking the keyboard from where the user types (a click focuses it).
void MakeSideWindow(QWidget* window, const QString& title, QSize size);

// Keeps one window docked; Dock() is called every second and whenever the window is shown.
class Docker {
  public:
    Docker(QWidget* window, const QWidget* mainWindow, DockSide side);
    void Dock();
    // Docks at once even where the user had moved the window away.
    void DockNow();

  private:
    QWidget* window;
    const QWidget* mainWindow;
    DockSide side;
    bool placed       = false;
    bool placedFramed = false; // placed while shown with its frame known
    QPoint placedAt;           // where Dock last put the window
    QPoint mainAtDock;         // where the main window stood then
};

} // namespace quorvel
