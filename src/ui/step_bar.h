// The step controls under the editor: Шаг (F2), До курсора (F4), the slow pace (Медленно), and the
// line that says what the last step did. Breakpoints are the editor's marks (a click in its gutter,
// Ctrl+B); they act on the image uploaded from the text, as the running line does, so after an edit
// they act again once the text is checked and uploaded. Everything here is the virtual board's: on
// any other port the controls are off and say why. Main thread only.
#pragma once

#include <QFrame>
#include <functional>
#include <vector>

#include "link/board_session.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace quorvel {

class ProgramEditor;

class StepBar : public QFrame {
    Q_OBJECT

  public:
    struct Wiring {
        BoardSession& session;
        ProgramEditor& editor;
        const CheckedProgram& program;   // the checked image; the board's when uploaded() holds
        std::function<bool()> uploaded;  // the board runs the image of the text on the screen
        std::function<void()> pressPlay; // Старт, as its button does it
        // The board's state before and after a step, so the window marks what changed.
        std::function<void(const BoardState& before, const BoardState& after)> stepped;
        // Says a step's outcome, a stop at a mark or a mark set, to assistive technology.
        std::function<void(const QString& text)> announce = {};
    };

    // The paces offered, in lines a second (0: the board's own).
    static constexpr int kPaces[] = {0, 1, 2, 5, 10};
    // The line that says what a step did: two lines of text.
    static constexpr int kInfoHeight = 34;
    static constexpr int kHeight     = 29 + kInfoHeight;

    StepBar(QWidget* parent, Wiring wiring);

    void Step();
    void RunToCursor();
    void ToggleBreakpoint(); // on the caret's line
    // The window's 100 ms tick: the running line marked, the controls on or off with the port, a run
    // that stopped at a mark.
    void Tick();
    // The marks to the board, as word indexes of its image (none while the text is not on the board).
    void ApplyBreakpoints(bool again = false); // again: the board forgot them (a new image)
    // What the last step did; empty clears it (a run, a reset).
    void Say(const QString& text);
    // Says it and announces it.
    void Announce(const QString& text);
    bool Enabled() const { return enabled; }

    QToolButton* btStep;
    QToolButton* btRunToCursor;
    QComboBox* cbPace;
    QLabel* stStepInfo;

  private:
    void SetEnabled(bool on);
    void SayWhyOff();
    void ShowRunningLine(); // the editor marks the line of the word the board runs
    QString LineText(const LineStep& line) const;

    Wiring w;
    bool enabled = true;
    std::vector<std::uint16_t> applied; // the marks the board holds
    bool appliedOnce = false;
};

} // namespace quorvel
