#include "ui/status_bar.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <algorithm>

namespace quorvel {
namespace {

// The widest the clock gets: its pattern with the widest digits, and a panel's frame and margins.
const QString kClockSample  = QStringLiteral("   00/00/0000                   00:00:00");
constexpr int kPanelPadding = 8;
const QString kPortSample   = QStringLiteral("Порт /dev/ttyUSB0 - открываю...");
constexpr int kBlinkOnTick  = 5;
constexpr int kBlinkOffTick = 9;

// The system's date and time separators, as its short formats write them.
QChar Separator(const QString& format, QChar fallback) {
    for (const QChar c : format)
        if (!c.isLetter() && !c.isSpace()) return c;
    return fallback;
}

} // namespace

QString LinkUpText(std::int32_t ioCount) {
    return QString::asprintf("СВЯЗЬ-ОК  ( I/O count: %06ld )", static_cast<long>(ioCount));
}

QString PortStateText(const QString& portName, PortState state) {
    static const char* const kStates[] = {" - открываю...", " - ОК", " - ошибка"};
    return QStringLiteral("Порт ") + portName + QString::fromUtf8(kStates[static_cast<int>(state)]);
}

MainStatusBar::MainStatusBar(QWidget* window, int width) : StatusBarFrame(window) {
    setObjectName(QStringLiteral("stBar"));
    // The clock's panel is as wide as its text in this font, the port's holds a usual device's name
    // with its longest state; the link's centred panel takes the rest.
    const QFontMetrics metrics = window->fontMetrics();
    const int clockWidth       = metrics.horizontalAdvance(kClockSample) + kPanelPadding;
    const int portWidth =
        std::max(150, metrics.horizontalAdvance(kPortSample + QLatin1Char('x')) + kPanelPadding);
    const int widths[]        = {portWidth, width - portWidth - clockWidth, clockWidth};
    const char* const names[] = {"порт", "связь", "время"};
    for (int i = 0, x = 0; i < 3; x += widths[i], ++i) {
        auto* label = new QLabel(this);
        label->setGeometry(x, 0, widths[i], kHeight);
        label->setObjectName(QStringLiteral("stBarPanel%1").arg(i));
        // The link's panel changes its text ten times a second. At a fixed size a new text asks the
        // status bar for no layout, and a panel that fills its own background repaints alone, not the
        // status bar and the window under it as well.
        label->setFixedSize(widths[i], kHeight);
        label->setAutoFillBackground(true);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i == 1) label->setAlignment(Qt::AlignCenter);
        label->setAccessibleName(QString::fromUtf8(names[i]));
        stBarPanels[static_cast<std::size_t>(i)] = label;
    }
    setAccessibleName(QStringLiteral("строка состояния"));
}

void MainStatusBar::SetText(int panel, const QString& text) {
    if (panel >= 0 && panel < 3) stBarPanels[static_cast<std::size_t>(panel)]->setText(text);
}

// The state is what matters and is never cut: a long name (every /dev/serial/by-id/ one) gives way in
// its middle, and the whole text is the panel's tooltip.
void MainStatusBar::ShowPortState(const std::string& portName, PortState state) {
    QLabel* panel       = stBarPanels[0];
    const QString name  = QString::fromStdString(portName);
    const QString whole = PortStateText(name, state);
    const QFontMetrics metrics(panel->font());
    // A framed label indents its text by half an x on each side.
    const int room = panel->contentsRect().width() - metrics.horizontalAdvance(QLatin1Char('x')) -
                     metrics.horizontalAdvance(PortStateText(QString(), state));
    panel->setText(PortStateText(metrics.elidedText(name, Qt::ElideMiddle, std::max(room, 0)), state));
    panel->setToolTip(whole);
}

void MainStatusBar::ShowClock() {
    const QLocale locale = QLocale::system();
    const QChar date     = Separator(locale.dateFormat(QLocale::ShortFormat), '/');
    const QChar time     = Separator(locale.timeFormat(QLocale::ShortFormat), ':');
    const QDateTime now  = QDateTime::currentDateTime();
    SetText(2, now.toString(QStringLiteral("   dd%1MM%1yyyy                   hh%2mm%2ss").arg(date, time)));
}

void MainStatusBar::ShowLink(bool up, std::int32_t ioCount, int tick) {
    if (up) return SetText(1, LinkUpText(ioCount));
    if (tick == kBlinkOnTick) SetText(1, QStringLiteral("       НЕТ СВЯЗИ !!!    "));
    if (tick == kBlinkOffTick) SetText(1, QStringLiteral(" "));
}

} // namespace quorvel
