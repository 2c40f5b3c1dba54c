// Where the program's windows stand on a screen: the main window, the virtual board's window at its left,
// a help window at its right and the timeline below it. The main window is 712 × 607 and the board and
// help windows about 300 wide each, so below about 1320 pixels something must give way. The parts a
// user works with never do while any other place on the screen can take the window: the main window's
// tool bar, monitor panel, run control and message field, and the board window's buttons and its
// А/В/шаг row. Before them, in this order, give way:
//   the main window's place (the group moves) and the help window's and the timeline's size (narrower,
//   shorter, down to their least size): nothing is covered;
//   the board window's lamps (its ports, relays and keys, which the monitor panel shows too);
//   the rest of the main window: its editor, title and status bar;
//   another side window (the timeline over the help);
// and only where even that cannot be: the step bar, the console, the message field, the board's А/В/шаг row,
// the board's buttons, the monitor panel, the tool bar and, last of all, the run control.
//
// Plain geometry: frames in screen pixels, no widgets.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <vector>

namespace quorvel {

// What a window may cover, in the order in which it gives way (the first gives way first).
enum class Cover {
    BoardLamps,
    MainRest, // the editor, the title and status bar
    SideWindow,
    StepBar, // under the editor: what a step did
    Console, // where the editor stands while the console replaces it: the user types there
    MessageField,
    BoardValues,
    BoardButtons,
    Monitor,
    ToolBar,
    RunControl,
};
inline constexpr std::size_t kCoverCount = 11;
const char* CoverName(Cover cover);

// A part of a window that matters, in the window's client coordinates.
struct Area {
    QRect rect;
    Cover cover;
};
// The main window's parts as it lays them out (the rest of it is Cover::MainRest), with the editor and
// its step bar or, in console mode, the console.
const std::vector<Area>& MainWindowAreas(bool console = false);
// The board window's (the rest of it, its lamps, is Cover::BoardLamps).
const std::vector<Area>& BoardWindowAreas();

struct WindowSizes {
    QSize main{712, 607};
    QSize board{300, 607};
    QSize help{298, 607};
    QSize helpLeast{250, 420};
    QSize timeline{960, 640};
    QSize timelineLeast{480, 110};
    QMargins frame; // what the window manager adds around each window's client area

    bool operator==(const WindowSizes&) const = default;
};

struct OpenWindows {
    bool board    = false;
    bool help     = false;
    bool timeline = false;
    bool console  = false; // the main window shows its console, not the editor

    bool operator==(const OpenWindows&) const = default;
};

// Frames on the screen; a null rectangle for a window that is not open.
struct Layout {
    QRect main, board, help, timeline;
};

// The area each kind of part covered in a layout (window over window), by Cover.
using Covered = std::array<std::int64_t, kCoverCount>;
Covered CoveredBy(const Layout& layout, const WindowSizes& sizes, bool console = false);

// Where the windows go on `available` with the main window's frame at `mainFrame`. The board window
// stands against the main window's left edge; the help window, then the timeline, each where it covers
// least by the order above, as large as that allows (down to its least size), nearest to its own place
// (the help at the main window's right, the timeline below it). With `mayMoveGroup`, where that would
// cover anything or make a window smaller, the main window (and the group with it) moves to the place
// that serves best (the group centred, at an edge of the screen, at the top or the bottom).
Layout PlaceWindows(const QRect& available, const QRect& mainFrame, OpenWindows open,
                    const WindowSizes& sizes, bool mayMoveGroup);

// PlaceWindows with the main window where it stands, its last answer kept: the help windows ask every
// second, and mostly nothing has changed.
class PlacementMemo {
  public:
    Layout Place(const QRect& available, const QRect& mainFrame, OpenWindows open, const WindowSizes& sizes);

  private:
    bool known = false;
    QRect lastAvailable, lastMain;
    OpenWindows lastOpen;
    WindowSizes lastSizes;
    Layout last;
};

// The main window's frame centred on `available`, as the program first shows it; its top left corner
// on the screen where the window is larger.
QRect CentredMainFrame(const QRect& available, const WindowSizes& sizes);

// The frame moved as little as it takes to stand on the screen; where it is larger than the screen,
// its top left corner on it, so its title bar can be reached.
QRect TitleOnScreen(const QRect& frame, const QRect& available);

// Whether the main window fits the screen at all (a large scale on a small screen does not).
bool FitsScreen(const QRect& available, const WindowSizes& sizes);

} // namespace quorvel
