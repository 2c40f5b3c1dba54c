/*
 * Keeps one help window per mode, the timeline and the task window for the object's whole life,
 * and makes or destroys the board's window as the port changes. Both helps and the task window ask
 * the arranger for the same frame, so opening a help hides the task window and opening the task
 * hides both helps. taskUnderHelp carries the hidden task window from the opening of a help to its
 * closing.
 */
#include "ui/side_windows.h"

#include <QWidget>
#include <utility>

#include "ui/command_help_window.h"
#include "ui/console_help_window.h"
#include "ui/task_window.h"
#include "ui/timeline_window.h"
#include "ui/virtual_board_window.h"

namespace quorvel {

SideWindows::SideWindows(Wiring wiring)
    : w(std::move(wiring)), help(std::make_unique<THelpForm>(&w.main)),
      consoleHelp(std::make_unique<THelpConsolForm>(&w.main)),
      timeline(std::make_unique<TTimelineForm>(w.session.Record(), w.directory, &w.main)),
      task(std::make_unique<TTaskForm>(&w.main, TTaskForm::Wiring{w.checkTask, w.showTaskCheck, w.handIn})) {
    help->SetPlacement([this] { return arranger.HelpFrame(); });
    task->SetPlacement([this] { return arranger.HelpFrame(); });
    consoleHelp->SetPlacement([this] { return arranger.HelpFrame(); });
    timeline->SetPlacement([this] { return arranger.Arrange(true).timeline; });
}

// Defined here, where the window classes are complete: the header only declares them, and
// unique_ptr needs the full type to delete.
SideWindows::~SideWindows() = default;

QToolButton* SideWindows::MakeTimelineButton(QWidget& toolBar) {
    return timeline->MakeToolButton(&toolBar);
}

void SideWindows::PortChanged() {
    timeline->FeedChanged();
    if (!w.session.OnVirtualBoard()) {
        board.reset();
        return;
    }
    // A window that already exists is kept when the port changes but is still the virtual board.
    if (!board) board = std::make_unique<TVirtualBoardForm>(w.board.emulator, &w.main);
    board->DockNow();
    // Before the main window shows, the board's window is only made and docked; MainWindowShown
    // shows it later.
    if (w.main.isVisible() && !board->isVisible()) {
        board->show();
        arranger.Arrange(); // the group may have to move for it
    }
}

void SideWindows::MainWindowShown() {
    if (board && !board->isVisible()) {
        board->DockNow();
        board->show();
    }
}

void SideWindows::ToggleHelp() {
    QWidget* shown = w.consoleMode() ? static_cast<QWidget*>(consoleHelp.get()) : help.get();
    if (shown->isVisible()) {
        shown->hide();
        // The exchange clears the flag as it reads it, so one closing brings the task window back
        // once.
        if (std::exchange(taskUnderHelp, false)) task->show();
    } else {
        // Read before the hide below, which would make isVisible false. An earlier true is kept.
        taskUnderHelp = taskUnderHelp || task->isVisible();
        task->hide();
        shown->show();
    }
    arranger.Arrange();
}

void SideWindows::ShowTaskWindow() {
    help->hide();
    consoleHelp->hide();
    taskUnderHelp = false;
    task->show();
    arranger.Arrange();
}

// taskUnderHelp is left alone, so closing the help that came in still restores the task window.
void SideWindows::SwapHelp(bool toConsole) {
    QWidget* leaving = toConsole ? static_cast<QWidget*>(help.get()) : consoleHelp.get();
    QWidget* coming  = toConsole ? static_cast<QWidget*>(consoleHelp.get()) : help.get();
    if (!leaving->isVisible()) return;
    coming->show();
    leaving->hide();
}

// The board's window is the board itself and stays; it only hands the keys back.
bool SideWindows::CloseOnEscape(QWidget* window) {
    if (window == help.get() || window == consoleHelp.get()) {
        window->hide();
        if (std::exchange(taskUnderHelp, false)) task->show();
        arranger.Arrange();
        return true;
    }
    if (window == task.get()) {
        task->hide();
        arranger.Arrange();
        return true;
    }
    if (window == timeline.get()) {
        timeline->hide();
        return true;
    }
    return window == board.get();
}

void SideWindows::HideAll() {
    consoleHelp->hide();
    help->hide();
    task->hide();
    if (board) board->hide();
    timeline->hide();
}

void SideWindows::MarkStepChanges(std::optional<BoardState> before) {
    // On any other port there is no board window and the call does nothing.
    if (board) board->MarkChangesSince(before);
}

} // namespace quorvel
