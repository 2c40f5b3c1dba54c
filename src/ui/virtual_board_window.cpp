/*
 * Paints the state of a board emulator and turns the mouse and the digit keys into presses of its
 * four buttons. The emulator's state is read in the constructor and in Refresh, which keep a copy
 * in `shown`; painting and AccessibleParts both work from that copy. A timer calls Refresh every
 * 100 ms and each button change calls it at once, but a repaint is asked for only when the copy
 * differs. A second, optional state, `changedFrom`, is compared with the copy while painting, to
 * mark what changed. Painted places and accessible places have to be kept in step.
 */
#include "ui/virtual_board_window.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "board/emulator.h"
#include "protocol/status_signals.h"
#include "ui/style.h"

namespace quorvel {
namespace {

constexpr int kRefreshMs = 100;
constexpr int kDockMs    = 1000;
constexpr int kLedPitch  = 26;
constexpr int kLedLeft   = 84;
// Centre line of the first lamp row. Port 7 is centred at 62 + 6 * 30 = 242, and what stands below
// the ports is measured from 62 + 7 * 30 = 272.
constexpr int kPortTop   = 62;
constexpr int kRowPitch  = 30;

const QColor kPanel{0xEE, 0xF1, 0xEC};
const QColor kLedOn{0xE5, 0x3B, 0x2E};
const QColor kLedOff{0xD9, 0xCF, 0xCC};
const QColor kSwitchOn{0x3C, 0xA5, 0x5C};
const QColor kSwitchOff{0xD5, 0xDB, 0xD7};

// Not by colour alone: a lit lamp is a filled disc with a dark rim, an unlit one an empty ring.
void Led(QPainter& p, QPointF centre, bool on, const QColor& lit) {
    if (on) {
        p.setPen(QPen(lit.darker(160), 1.5));
        p.setBrush(lit);
        p.drawEllipse(centre, 8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawEllipse(centre + QPointF(-2.5, -2.5), 2.5, 2.5);
        return;
    }
    p.setPen(QPen(colour::kMuted, 1.5));
    p.setBrush(kLedOff);
    p.drawEllipse(centre, 7, 7);
}

// What the last step changed: a ring round a lamp, a frame round a switch or a value.
void Ring(QPainter& p, QPointF centre) {
    p.save();
    // Without a fill the ring leaves the lamp under it visible. Its 2 px pen covers radii 9 to 11,
    // just outside a lit lamp's rim at 8.75.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour::kInk, 2));
    p.drawEllipse(centre, 10, 10);
    p.restore();
}

void Frame(QPainter& p, QRectF box) {
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour::kInk, 2, Qt::DashLine));
    // Relay and key boxes stand 6 px apart, so 3 px on each side lets the frames of two changed
    // neighbours meet without covering either box.
    p.drawRoundedRect(box.adjusted(-3, -3, 3, 3), 5, 5);
    p.restore();
}

// A switch that is on is filled and carries a dot before its name; one that is off is outlined.
void Switch(QPainter& p, QRectF box, const QString& name, bool on) {
    p.setPen(QPen(on ? kSwitchOn.darker(140) : colour::kMuted, 1));
    p.setBrush(on ? kSwitchOn : kSwitchOff);
    p.drawRoundedRect(box, 5, 5);
    p.setPen(on ? Qt::white : colour::kInk);
    // The room for the dot is left in both states, so the name does not shift when the switch
    // turns.
    p.drawText(box.adjusted(8, 0, 0, 0), Qt::AlignCenter, name);
    if (on) {
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(box.left() + 8, box.center().y()), 3, 3);
    }
}

// Port and bit count from 0: port 2, bit 3 is centred at (84 + 3 * 26, 62 + 2 * 30) = (162, 122).
QPointF LedCentre(int port, int bit) {
    return {static_cast<qreal>(kLedLeft + bit * kLedPitch), static_cast<qreal>(kPortTop + port * kRowPitch)};
}
QRectF RelayBox(int i) {
    return {static_cast<qreal>(14 + i * 68), kPortTop + 7 * kRowPitch + 8.0, 62, 26};
}
// Three keys to a row: i = 4 falls in column 1 of row 1, at x = 14 + 91 = 105 and y = 272 + 44 +
// 32 = 348.
QRectF KeyBox(int i) {
    return {static_cast<qreal>(14 + (i % 3) * 91), kPortTop + 7 * kRowPitch + 44.0 + (i / 3) * 32, 85, 26};
}
// 48 is the middle of the first push button (left edge 18, width 60), so each lamp stands centred
// 14 px above its button; move the two together.
QPointF ButtonLedCentre(int i) {
    return {static_cast<qreal>(48 + i * 68), static_cast<qreal>(TVirtualBoardForm::kHeight - 84)};
}
// These place the values for AccessibleParts. paintEvent comes to the same top, 272 + 120 = 392,
// and the same four columns with numbers of its own, so a change here has to be made there too.
constexpr int kValuesTop = kPortTop + 7 * kRowPitch + 120;
constexpr int kValueX[]  = {16, 104, 160, 216};

QRect Around(QPointF centre, int radius) {
    return QRect(static_cast<int>(centre.x()) - radius, static_cast<int>(centre.y()) - radius, 2 * radius + 1,
                 2 * radius + 1);
}

// Decides whether Refresh takes the new state at all. A field that gets painted must be compared
// here, or a change in it alone would stay off the screen.
bool SameState(const BoardState& a, const BoardState& b) {
    return a.ports == b.ports && a.relays == b.relays && a.keys == b.keys && a.buttons == b.buttons &&
           a.sound == b.sound && a.a == b.a && a.b == b.b && a.step == b.step && a.runState == b.runState;
}

} // namespace

// The window has no parent widget, so the main form does not delete it. The emulator is held by
// reference and must outlive the window, whose timer goes on reading it.
TVirtualBoardForm::TVirtualBoardForm(BoardEmulator& emulator, QWidget* mainFormWidget)
    : QWidget(nullptr, Qt::Dialog), board(emulator), docker(this, mainFormWidget, DockSide::Left) {
    MakeSideWindow(this, QStringLiteral("Виртуальная плата VX5-20"), {kWidth, kHeight}); // fits its title bar
    setFocusPolicy(Qt::StrongFocus);
    SetBackground(this, kPanel);

    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QStringLiteral("кн_%1").arg(i + 1), this);
        button->setGeometry(18 + i * 68, kHeight - 70, 60, 52);
        // A click leaves the focus on the window, where keyPressEvent and keyReleaseEvent take the
        // digits 1 to 4.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QStringLiteral("нажать и держать (клавиша %1)").arg(i + 1));
        // Press and release are passed on separately, so the board's button stays down as long as
        // the mouse holds it. The index is captured by value because the lambda outlives the loop.
        connect(button, &QPushButton::pressed, this, [this, i] {
            board.SetButton(i + 1, true);
            Refresh();
        });
        connect(button, &QPushButton::released, this, [this, i] {
            board.SetButton(i + 1, false);
            Refresh();
        });
        buttons[static_cast<std::size_t>(i)] = button;
    }

    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(kRefreshMs);
    connect(refreshTimer, &QTimer::timeout, this, [this] { Refresh(); });
    refreshTimer->start();
    dockTimer = new QTimer(this);
    dockTimer->setInterval(kDockMs);
    connect(dockTimer, &QTimer::timeout, this, [this] { Dock(); });
    dockTimer->start();
    // Gives the first paint a real state, and the first Refresh something to compare with.
    shown = board.State();
}

void TVirtualBoardForm::Refresh() {
    const BoardState now = board.State();
    if (SameState(now, shown)) return;
    shown = now;
    update();
}

void TVirtualBoardForm::Dock() {
    docker.Dock();
}

void TVirtualBoardForm::DockNow() {
    docker.DockNow();
}

void TVirtualBoardForm::PressButton(int number, bool pressed) {
    // The number counts from 1 and indexes an array of four, so anything else is ignored.
    if (number < 1 || number > 4) return;
    // setDown changes only the look and emits neither pressed nor released, so the board has to be
    // told on the next line.
    buttons[static_cast<std::size_t>(number - 1)]->setDown(pressed);
    board.SetButton(number, pressed);
    Refresh();
}

void TVirtualBoardForm::keyPressEvent(QKeyEvent* event) {
    // The digit key codes are consecutive: Key_3 gives 3. Keys outside 1 to 4 go on to the base
    // class.
    const int n = event->key() - Qt::Key_0;
    if (n >= 1 && n <= 4) {
        // Repeats of a held key are swallowed, so the board sees one press however long the key is
        // down.
        if (!event->isAutoRepeat()) PressButton(n, true);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TVirtualBoardForm::keyReleaseEvent(QKeyEvent* event) {
    const int n = event->key() - Qt::Key_0;
    if (n >= 1 && n <= 4) {
        // Auto-repeat can send releases as well; passing them on would let the button go while the
        // key is still held.
        if (!event->isAutoRepeat()) PressButton(n, false);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void TVirtualBoardForm::MarkChangesSince(std::optional<BoardState> before) {
    changedFrom = before;
    // Asked for directly, since Refresh repaints only when the board's state changes, and the
    // marks can change without it.
    update();
}

void TVirtualBoardForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BoardState& s = shown;

    p.setPen(colour::kInk);
    p.setFont(DesignFont(Face::SansSerif, 15, true));
    p.drawText(QRect(16, 10, kWidth - 32, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Виртуальная плата"));
    p.setFont(DesignFont(Face::SansSerif, 11));
    // Any state other than running or stopped gets the third text.
    const char* run = s.runState == BoardStatus::kRunning   ? "работает"
                      : s.runState == BoardStatus::kStopped ? "остановлена"
                                                            : "в исходном";
    p.setPen(s.runState == BoardStatus::kRunning ? kSwitchOn.darker(130) : colour::kMuted);
    p.drawText(QRect(16, 10, kWidth - 32, 22), Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(run));

    // Ports: bit 1 leftmost, as the eight digits of a program are written.
    p.setPen(colour::kMuted);
    for (int bit = 0; bit < 8; ++bit)
        p.drawText(QRect(kLedLeft + bit * kLedPitch - 10, kPortTop - 24, 20, 14), Qt::AlignCenter,
                   QString::number(bit + 1));
    for (int port = 0; port < 7; ++port) {
        const int y = kPortTop + port * kRowPitch;
        p.setPen(colour::kInk);
        p.drawText(QRect(14, y - 9, 60, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("порт_%1").arg(port + 1));
        for (int bit = 0; bit < 8; ++bit) {
            const QPointF centre = LedCentre(port, bit);
            // The lowest bit is the leftmost lamp: a port value of 5 lights lamps 1 and 3.
            Led(p, centre, s.ports[port] & (1u << bit), kLedOn);
            // XOR leaves a 1 where the two states differ: from 5 to 4 it gives 1, so only lamp 1
            // is ringed. With no earlier state nothing is marked.
            if (changedFrom && ((changedFrom->ports[port] ^ s.ports[port]) >> bit) & 1u) Ring(p, centre);
        }
    }

    int y = kPortTop + 7 * kRowPitch;
    p.setPen(colour::kMuted);
    p.drawLine(14, y - 4, kWidth - 14, y - 4);
    for (int i = 0; i < 4; ++i) {
        const QRectF box = RelayBox(i);
        Switch(p, box, QStringLiteral("реле_%1").arg(i + 1), s.relays & (1u << i));
        if (changedFrom && ((changedFrom->relays ^ s.relays) >> i) & 1u) Frame(p, box);
    }
    for (int i = 0; i < 6; ++i) {
        const QRectF box = KeyBox(i);
        Switch(p, box, QStringLiteral("ключ_%1").arg(i + 1), s.keys & (1u << i));
        if (changedFrom && ((changedFrom->keys ^ s.keys) >> i) & 1u) Frame(p, box);
    }

    // Moves from 272 to 392, clear of the second key row, which ends at 374. The lambda below
    // reads y by reference and depends on this step.
    y += 120;
    p.setPen(colour::kMuted);
    p.drawLine(14, y, kWidth - 14, y);
    p.setFont(DesignFont(Face::SansSerif, 13));
    auto value = [&](int x, const QString& name, const QString& text) {
        p.setPen(colour::kMuted);
        p.drawText(QRect(x, y + 10, 60, 18), Qt::AlignLeft, name);
        p.setPen(colour::kInk);
        p.setFont(DesignFont(Face::CourierNew, 18, true));
        p.drawText(QRect(x, y + 28, 80, 24), Qt::AlignLeft, text);
        // The next call draws its name first and counts on the small font being back.
        p.setFont(DesignFont(Face::SansSerif, 13));
    };
    // A sound of 0 means no note, so a dash is drawn and NoteName is not called.
    value(16, QStringLiteral("звук"),
          s.sound ? QString::fromStdString(NoteName(s.sound)) : QStringLiteral("—"));
    value(104, QStringLiteral("А"), QString::number(s.a));
    value(160, QStringLiteral("В"), QString::number(s.b));
    value(216, QStringLiteral("шаг"), QString::number(s.step));
    if (changedFrom) {
        const struct {
            int x;
            bool changed;
        } values[] = {{16, changedFrom->sound != s.sound},
                      {104, changedFrom->a != s.a},
                      {160, changedFrom->b != s.b},
                      {216, changedFrom->step != s.step}};
        for (const auto& v : values)
            if (v.changed) Frame(p, QRectF(v.x - 4, y + 8, 56, 46));
    }

    // The buttons held down.
    for (int i = 0; i < 4; ++i) Led(p, ButtonLedCentre(i), s.buttons & (1u << i), kSwitchOn);
}

std::vector<PaintedPart> TVirtualBoardForm::AccessibleParts() const {
    const BoardState& s = shown;
    const auto onOff    = [](bool on) { return on ? QStringLiteral("вкл") : QStringLiteral("выкл"); };
    std::vector<PaintedPart> parts;
    for (int port = 0; port < 7; ++port)
        for (int bit = 0; bit < 8; ++bit) {
            const bool on = s.ports[static_cast<std::size_t>(port)] & (1u << bit);
            // Radius 9 gives a 19 by 19 square, which holds a lit lamp with its rim.
            parts.push_back({QStringLiteral("порт_%1, линия %2").arg(port + 1).arg(bit + 1), onOff(on),
                             Around(LedCentre(port, bit), 9), true, on});
        }
    for (int i = 0; i < 4; ++i) {
        const bool on = s.relays & (1u << i);
        parts.push_back({QStringLiteral("реле_%1").arg(i + 1), onOff(on), RelayBox(i).toRect(), true, on});
    }
    for (int i = 0; i < 6; ++i) {
        const bool on = s.keys & (1u << i);
        parts.push_back({QStringLiteral("ключ_%1").arg(i + 1), onOff(on), KeyBox(i).toRect(), true, on});
    }
    const QString values[] = {s.sound ? QString::fromStdString(NoteName(s.sound)) : QStringLiteral("нет"),
                              QString::number(s.a), QString::number(s.b), QString::number(s.step)};
    // Runs parallel to values and kValueX: the same index must mean the same item in all three.
    const char* const names[] = {"звук", "А", "В", "шаг"};
    for (std::size_t i = 0; i < std::size(values); ++i)
        parts.push_back({QString::fromUtf8(names[i]) + QStringLiteral(": ") + values[i], values[i],
                         QRect(kValueX[i], kValuesTop + 10, 52, 42)});
    for (int i = 0; i < 4; ++i) {
        const bool down = s.buttons & (1u << i);
        parts.push_back({QStringLiteral("кн_%1, лампа").arg(i + 1),
                         down ? QStringLiteral("нажата") : QStringLiteral("отпущена"),
                         Around(ButtonLedCentre(i), 9), true, down});
    }
    const char* run = s.runState == BoardStatus::kRunning   ? "работает"
                      : s.runState == BoardStatus::kStopped ? "остановлена"
                                                            : "в исходном";
    parts.push_back({QStringLiteral("плата: ") + QString::fromUtf8(run), QString::fromUtf8(run),
                     QRect(16, 10, kWidth - 32, 22)});
    return parts;
}

} // namespace quorvel
