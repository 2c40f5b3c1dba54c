// Where the main window and the windows beside it stand: the placement rule (placement.h) applied to
// the windows as they are, every time one of them opens or closes, the console takes the editor's
// place, or the main window is raised. The main window owns the windows; the arranger only moves
// them. Main thread only.
#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "ui/placement.h"

class QWidget;

namespace quorvel {

class THelpForm;
class THelpConsolForm;
class TVirtualBoardForm;
class TTimelineForm;
class TTaskForm;

// What a window larger than the screen says, once.
inline const QString kWindowTooLargeText =
    QStringLiteral("Окно программы не помещается на экране. Выберите в настройках экрана меньший масштаб, "
                   "а текст программы увеличьте клавишами Ctrl+плюс.");

class WindowArranger {
  public:
    struct Wiring {
        QWidget& main;
        // The windows as the main window holds them: each may still be null while it is being built.
        const std::unique_ptr<THelpForm>& help;
        const std::unique_ptr<THelpConsolForm>& consoleHelp;
        const std::unique_ptr<TVirtualBoardForm>& board;
        const std::unique_ptr<TTimelineForm>& timeline;
        const std::unique_ptr<TTaskForm>& task; // in the help's place, the two taking turns there
        std::function<bool()> consoleMode;
    };

    explicit WindowArranger(Wiring wiring) : w(std::move(wiring)) {}

    // Every window where the rule puts it now; timelineOpening: the timeline is about to show.
    Layout Arrange(bool timelineOpening = false);
    WindowSizes Sizes() const;
    // Where a help window docks now, the main window standing where it is.
    QRect HelpFrame();
    // Once, after the window is first shown framed: its title bar where the user can take it.
    void KeepTitleOnScreen();
    // The windows beside it stay over the main window or the board's when one of those is raised.
    void KeepSideWindowsOver(const QWidget* raised);

  private:
    void SayTooLarge();

    Wiring w;
    PlacementMemo helpPlacement;
    bool toldTooLarge = false; // the window larger than the screen has been said
    bool titleChecked = false; // the framed window's title bar was found on the screen
};

} // namespace quorvel
