// The virtual board's own window: seven rows of LEDs for the ports, the relays, keys and the note
// sounding, А, В and the step, and the four push buttons, held down with the mouse (or with the keys
// 1-4 while the window has the focus). It stands against the main window's left edge.
#pragma once

#include <QWidget>
#include <array>
#include <optional>

#include "board/machine.h"
#include "ui/accessibility.h"
#include "ui/docking.h"

class QPushButton;
class QTimer;

namespace quorvel {

class BoardEmulator;

class TVirtualBoardForm : public QWidget, public PaintedParts {
    Q_OBJECT

  public:
    static constexpr int kWidth  = 300;
    static constexpr int kHeight = 607;

    TVirtualBoardForm(BoardEmulator& board, QWidget* mainForm);

    void Refresh(); // reads the board's state; repaints only when it changed
    void Dock();    // against the main window's left edge, on the screen
    void DockNow(); // even where the user had moved it away
    void PressButton(int number, bool pressed);
    // Rings the lamps, switches and values that differ from `before` (a step's changes); none clears.
    void MarkChangesSince(std::optional<BoardState> before);

    std::array<QPushButton*, 4> buttons{};
    QTimer* refreshTimer;
    QTimer* dockTimer;
    const BoardState& Shown() const { return shown; }
    // The lamps, switches and values as a screen reader reads them: name, state and place.
    std::vector<PaintedPart> AccessibleParts() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    BoardEmulator& board;
    Docker docker;
    BoardState shown;
    std::optional<BoardState> changedFrom;
};

} // namespace quorvel
