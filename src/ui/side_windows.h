// The windows beside the main window: the two help windows and the timeline for the whole run, the
// virtual board's window while the port is the built-in board, and where they all stand. They open,
// close and swap as the main window's commands say; the board's window marks what a step changed.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "board/virtual_board.h"
#include "link/board_session.h"
#include "ui/window_arranger.h"

class QToolButton;
class QWidget;

namespace quorvel {

class THelpForm;
class THelpConsolForm;
class TVirtualBoardForm;
class TTimelineForm;
class TTaskForm;

class SideWindows {
  public:
    struct Wiring {
        QWidget& main; // their parent, and the window they stand beside
        BoardSession& session;
        VirtualBoard& board;
        const std::string& directory; // the timeline's files go there
        std::function<bool()> consoleMode;
        std::function<void()> checkTask;              // the task window's "проверить задание"
        std::function<void(int index)> showTaskCheck; // a judged check chosen in its list
        std::function<void()> handIn;                 // its "сдать работу"
    };

    explicit SideWindows(Wiring wiring);
    ~SideWindows();

    THelpForm& CommandHelp() const { return *help; }
    THelpConsolForm& ConsoleHelp() const { return *consoleHelp; }
    TVirtualBoardForm* BoardWindow() const { return board.get(); }
    TTimelineForm& Timeline() const { return *timeline; }
    TTaskForm& TaskWindow() const { return *task; }
    WindowArranger& Arranger() { return arranger; }
    QToolButton* MakeTimelineButton(QWidget& toolBar);

    // The board's window comes and goes with the port; shown at once once the main window shows.
    void PortChanged();
    void MainWindowShown();
    void ToggleHelp(); // the help of the mode the window is in; the task window comes back after it
    void ShowTaskWindow();
    void SwapHelp(bool toConsole);       // a visible help goes for the other mode's; a hidden one stays
    bool CloseOnEscape(QWidget* window); // true for one of these: the help and the timeline close
    void HideAll();                      // the close
    // What a step changed, on the board's window; none clears.
    void MarkStepChanges(std::optional<BoardState> before);

  private:
    Wiring w;
    std::unique_ptr<THelpForm> help;
    std::unique_ptr<THelpConsolForm> consoleHelp;
    std::unique_ptr<TVirtualBoardForm> board;
    std::unique_ptr<TTimelineForm> timeline; // over the session's record: goes before the session
    std::unique_ptr<TTaskForm> task;
    bool taskUnderHelp = false; // the help took the task window's place: it comes back as the help goes
    WindowArranger arranger{{w.main, help, consoleHelp, board, timeline, task, w.consoleMode}};
};

} // namespace quorvel
