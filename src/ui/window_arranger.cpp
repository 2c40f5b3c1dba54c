/*
 * Turns the windows' present state into a placement and carries it out. Arrange measures the main
 * window, notes which windows are open, asks PlaceWindows for a layout, then moves the main window
 * before the ones that dock against it. HelpFrame asks for the help's place alone and moves
 * nothing. Two flags keep the title check and the too-large message to once per arranger.
 */
#include "ui/window_arranger.h"

#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "ui/command_help_window.h"
#include "ui/console_help_window.h"
#include "ui/dialogs.h"
#include "ui/task_window.h"
#include "ui/timeline_window.h"
#include "ui/virtual_board_window.h"

namespace quorvel {

WindowSizes WindowArranger::Sizes() const {
    WindowSizes sizes;
    const QRect frame = w.main.frameGeometry(), client = w.main.geometry();
    // Frame thickness on each side: a frame starting at x = 100 around a client at x = 108 gives a
    // left margin of 8. While the window has no frame yet, the four margins are 0.
    sizes.frame = QMargins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    sizes.main  = w.main.size();
    sizes.board = {TVirtualBoardForm::kWidth, TVirtualBoardForm::kHeight};
    if (w.timeline) sizes.timelineLeast = w.timeline->minimumSize();
    return sizes;
}

Layout WindowArranger::Arrange(bool timelineOpening) {
    const QScreen* screen = w.main.screen();
    // Past this check consoleHelp, task and timeline are dereferenced untested, so they must exist
    // whenever help does; only board may still be null.
    if (!screen || !w.help) return {};
    OpenWindows open;
    open.board              = w.board != nullptr;
    open.help               = w.help->isVisible() || w.consoleHelp->isVisible() || w.task->isVisible();
    open.timeline           = timelineOpening || w.timeline->isVisible();
    open.console            = w.consoleMode();
    const WindowSizes sizes = Sizes();
    const Layout layout =
        PlaceWindows(screen->availableGeometry(), w.main.frameGeometry(), open, sizes, true);
    if (!FitsScreen(screen->availableGeometry(), sizes)) SayTooLarge();
    // Only the corner is applied, never a size. QWidget::move places the frame's corner, hence the
    // comparison with frameGeometry.
    if (layout.main.topLeft() != w.main.frameGeometry().topLeft()) w.main.move(layout.main.topLeft());
    if (w.board) w.board->DockNow();
    if (w.help->isVisible()) w.help->DockNow();
    if (w.consoleHelp->isVisible()) w.consoleHelp->DockNow();
    if (w.task->isVisible()) w.task->DockNow();
    if (!timelineOpening) w.timeline->Follow(layout.timeline);
    return layout;
}

void WindowArranger::KeepTitleOnScreen() {
    const QScreen* screen = w.main.screen();
    // Equal rectangles mean no frame is known yet; titleChecked stays false, so a later call tries
    // again.
    if (titleChecked || !screen || w.main.frameGeometry() == w.main.geometry()) return;
    titleChecked         = true;
    const QRect onScreen = TitleOnScreen(w.main.frameGeometry(), screen->availableGeometry());
    if (onScreen.topLeft() != w.main.frameGeometry().topLeft()) w.main.move(onScreen.topLeft());
}

// Once a run, after the window is shown: what the user can do about a screen the window does not fit.
void WindowArranger::SayTooLarge() {
    if (toldTooLarge) return;
    toldTooLarge = true;
    // The zero timer lets Arrange finish placing the windows before the message appears.
    QTimer::singleShot(0, &w.main, [] { AppDialogs().ShowMessage(kWindowTooLargeText); });
}

// Every second, for each help window: the help stands as the rule puts it beside the main window where
// that stands now (the timeline, placed after it, does not move it).
QRect WindowArranger::HelpFrame() {
    const QScreen* screen = w.main.screen();
    if (!screen) return {};
    OpenWindows open;
    open.board   = w.board != nullptr;
    open.help    = true;
    open.console = w.consoleMode();
    return helpPlacement.Place(screen->availableGeometry(), w.main.frameGeometry(), open, Sizes()).help;
}

void WindowArranger::KeepSideWindowsOver(const QWidget* raised) {
    if (!w.help || (raised != &w.main && (!w.board || raised != w.board.get()))) return;
    const QRect under = raised->frameGeometry();
    // Raised in this order, so where several overlap the timeline ends on top.
    for (QWidget* side : {static_cast<QWidget*>(w.help.get()), static_cast<QWidget*>(w.consoleHelp.get()),
                          static_cast<QWidget*>(w.task.get()), static_cast<QWidget*>(w.timeline.get())})
        if (side->isVisible() && side->frameGeometry().intersects(under)) side->raise();
}

} // namespace quorvel
