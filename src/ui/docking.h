// Windows that stand beside the main window: the help windows at its right edge, the virtual board's
// window at its left. They follow the main window, where the main window's placement rule (placement.h)
// puts them; without one, against its edge, kept on the screen. A window the user moved away stays where
// the user put it until the main window moves.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QString;
class QWidget;

namespace quorvel {

enum class DockSide { Left, Right };

// Where a window of frame size `size` goes beside the main window's frame, within `available`.
QPoint DockedPosition(const QRect& mainFrame, QSize size, DockSide side, const QRect& available);

// Gives a window the frame `frame` on the screen (its client area as much smaller as its frame, or the
// main window's while it has none yet); a window of fixed size gets that size fixed.
void MoveFrameTo(QWidget* window, const QRect& frame, const QWidget* mainWindow);

// Gives a window that stands beside the main window its title, its fixed size and a title bar with only
// a close box; it shows without taking the keyboard from where the user types (a click focuses it).
void MakeSideWindow(QWidget* window, const QString& title, QSize size);

// Keeps one window docked; Dock() is called every second and whenever the window is shown.
class Docker {
  public:
    Docker(QWidget* window, const QWidget* mainWindow, DockSide side);
    // Where the window's frame goes (a null rectangle: against the main window's edge).
    void SetPlacement(std::function<QRect()> where) { placement = std::move(where); }
    void Dock();
    // Docks at once even where the user had moved the window away.
    void DockNow();

  private:
    QWidget* window;
    const QWidget* mainWindow;
    DockSide side;
    std::function<QRect()> placement;
    bool placed       = false;
    bool placedFramed = false; // placed while shown with its frame known
    QPoint placedAt;           // where Dock last put the window
    QPoint mainAtDock;         // where the main window stood then
};

} // namespace quorvel
