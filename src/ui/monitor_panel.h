// The board's panel beside the editor: the step, the seven ports in bits and in decimal, the switches,
// relays and buttons as lamps, the two variables, and run control (Старт, Стоп, в Исходное) with the
// lamps of what the board does. The window shows it while the link is up and hands it every status
// block on its tick. A reader hears each cell's name and value; the cells are one Tab stop and the
// arrows go through them, as through the run-control buttons. Main thread only.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/board_session.h"

class QButtonGroup;
class QKeyEvent;
class QLabel;
class QToolButton;

namespace quorvel {

class MonitorPanel : public QFrame {
    Q_OBJECT

  public:
    struct Wiring {
        BoardSession& session;
        // Старт or в Исходное clicked: what the last step marked goes.
        std::function<void()> runStarts;
    };

    MonitorPanel(QWidget* parent, Wiring wiring);

    // The run-control buttons' images from resources' Res/; throws when one cannot be read, so a
    // missing image ends the start-up before anything reaches the line.
    void LoadGlyphs(const std::string& resources);
    void ReleaseGlyphs(); // at the close

    // A click on the button that was already down sends nothing; a click on another one raises run
    // control for it, and clicks before the request goes out leave one request, for the button clicked
    // last. The images follow at once, not at the next tick: a key that comes sooner is judged against
    // the button pressed last.
    void btPlayClick();
    void btStopClick();
    void btBackClick();
    // A run-control key: the button's click, only while the panel shows.
    void Press(RunControlButton button);
    // The button shown down without a request of its own (after a step, a stop at a mark, a reopening).
    void ShowDown(RunControlButton button);
    // The down image for the button that went down, the up image for the one that came up.
    void ShowRunControlImages();
    // The lamps follow every status block; the values only while the board lets the panel refresh.
    void ShowStatus(const BoardStatus& status, bool refresh);
    // The cells a step changed get a thick frame (a shape, not a colour); {} and {} clear them.
    void MarkChanges(const BoardState& before, const BoardState& after);
    // The arrows, Home and End within the cells or the run-control buttons, and Tab out of the cells;
    // true when the key was taken.
    bool NavigationKey(QWidget* widget, const QKeyEvent& key);

    QLabel* stStep;
    std::array<QLabel*, 7> stP{}, stPd{};
    std::array<QLabel*, 6> stKey{};
    std::array<QLabel*, 4> stRele{}, stButton{};
    QLabel *stVarA, *stVarB;
    QFrame* Panel1; // run control
    QToolButton *btPlay, *btStop, *btBack;
    QFrame *ledRun, *ledStop, *ledBack;

  private:
    void BuildCells();
    void BuildRunControl();
    void BuildAccess();
    void Click(RunControlButton button, std::uint8_t wasDown);
    void NameCells(const BoardStatus& status);
    void NameRunState(const BoardStatus& status);
    QToolButton* Button(RunControlButton button) const;

    Wiring w;
    QButtonGroup* runControlGroup;
    // The cells in the order the arrow keys go through them.
    std::vector<QWidget*> monitorCells;
    QPixmap glyphPlayUp, glyphPlayDown, glyphStopUp, glyphStopDown, glyphBackUp, glyphBackDown;
    std::uint8_t playWasDown = 0, stopWasDown = 0, backWasDown = 0;
    BoardStatus shownStatus; // the block shown, and whether its values were refreshed
    bool shownRefresh = false;
    bool statusShown  = false;
};

} // namespace quorvel
