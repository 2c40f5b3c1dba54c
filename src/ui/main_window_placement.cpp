// Where the main window and the windows beside it stand: the placement rule (placement.h) applied to
// the windows as they are.
#include <QScreen>
#include <QTimer>

#include "ui/command_help_window.h"
#include "ui/console_help_window.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/timeline_window.h"
#include "ui/virtual_board_window.h"

namespace quorvel {

WindowSizes TMainForm::PlacementSizes() const {
    WindowSizes sizes;
    const QRect frame = frameGeometry(), client = geometry();
    sizes.frame = QMargins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    sizes.main  = size();
    sizes.board = {TVirtualBoardForm::kWidth, TVirtualBoardForm::kHeight};
    if (TimelineForm) sizes.timelineLeast = TimelineForm->minimumSize();
    return sizes;
}

Layout TMainForm::ArrangeWindows(bool timelineOpening) {
    const QScreen* screen = this->screen();
    if (!screen || !HelpForm) return {};
    OpenWindows open;
    open.board              = BoardForm != nullptr;
    open.help               = HelpForm->isVisible() || HelpConsolForm->isVisible();
    open.timeline           = timelineOpening || TimelineForm->isVisible();
    open.console            = consoleMode != 0;
    const WindowSizes sizes = PlacementSizes();
    const Layout layout     = PlaceWindows(screen->availableGeometry(), frameGeometry(), open, sizes, true);
    if (!FitsScreen(screen->availableGeometry(), sizes)) SayWindowTooLarge();
    if (layout.main.topLeft() != frameGeometry().topLeft()) move(layout.main.topLeft());
    if (BoardForm) BoardForm->DockNow();
    if (HelpForm->isVisible()) HelpForm->DockNow();
    if (HelpConsolForm->isVisible()) HelpConsolForm->DockNow();
    if (!timelineOpening) TimelineForm->Follow(layout.timeline);
    return layout;
}

void TMainForm::KeepTitleOnScreen() {
    const QScreen* screen = this->screen();
    if (titleChecked || !screen || frameGeometry() == geometry()) return;
    titleChecked         = true;
    const QRect onScreen = TitleOnScreen(frameGeometry(), screen->availableGeometry());
    if (onScreen.topLeft() != frameGeometry().topLeft()) move(onScreen.topLeft());
}

// Once a run, after the window is shown: what the user can do about a screen the window does not fit.
void TMainForm::SayWindowTooLarge() {
    if (toldTooLarge) return;
    toldTooLarge = true;
    QTimer::singleShot(0, this, [] { AppDialogs().ShowMessage(kWindowTooLargeText); });
}

// Every second, for each help window: the help stands as the rule puts it beside the main window where
// that stands now (the timeline, placed after it, does not move it).
QRect TMainForm::HelpFrame() {
    const QScreen* screen = this->screen();
    if (!screen) return {};
    OpenWindows open;
    open.board   = BoardForm != nullptr;
    open.help    = true;
    open.console = consoleMode != 0;
    return helpPlacement.Place(screen->availableGeometry(), frameGeometry(), open, PlacementSizes()).help;
}

void TMainForm::KeepSideWindowsOver(const QWidget* raised) {
    if (!HelpForm || (raised != this && (!BoardForm || raised != BoardForm.get()))) return;
    const QRect under = raised->frameGeometry();
    for (QWidget* side : {static_cast<QWidget*>(HelpForm.get()), static_cast<QWidget*>(HelpConsolForm.get()),
                          static_cast<QWidget*>(TimelineForm.get())})
        if (side->isVisible() && side->frameGeometry().intersects(under)) side->raise();
}

} // namespace quorvel
