// The main window's status bar: the port's panel (its state never cut, a long name shortened in its
// middle), the link's (СВЯЗЬ-ОК with the exchange count, or НЕТ СВЯЗИ blinking) and the clock in the
// system's own separators. Main thread only.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>

#include "link/board_session.h"
#include "ui/accessibility.h"

class QLabel;

namespace quorvel {

// The link indicator's text while the link is up.
QString LinkUpText(std::int32_t ioCount);

// The port panel's whole text ("Порт COM1 - ОК"); the panel itself may shorten the name to fit.
QString PortStateText(const QString& portName, PortState state);

class MainStatusBar : public StatusBarFrame {
  public:
    static constexpr int kHeight = 19;

    // width: the window's; the panels' widths follow from the font of the window.
    MainStatusBar(QWidget* window, int width);

    void SetText(int panel, const QString& text); // 0 port, 1 link, 2 clock
    void ShowPortState(const std::string& portName, PortState state);
    void ShowClock();
    // The link's panel on the window's tick; tick counts 1..9, 0 within a second, which the blink
    // of a link that is down follows.
    void ShowLink(bool up, std::int32_t ioCount, int tick);

    std::array<QLabel*, 3> stBarPanels{};
};

} // namespace quorvel
