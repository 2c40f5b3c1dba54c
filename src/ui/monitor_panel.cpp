/*
 * Builds the board's monitor from plain labels and tool buttons at fixed positions, then keeps
 * them in step with the status blocks handed to ShowStatus. The constructor creates the cells,
 * then run control, then the focus order and spoken names, which need the widgets of the first
 * two. A click on a run-control button goes through Click, which compares it with the state the
 * images last showed before asking the session for anything. ShowStatus writes the lamps and
 * values, and the spoken names are derived from what it has written. Keys reach NavigationKey,
 * which moves the focus without changing the board.
 */
#include "ui/monitor_panel.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>

#include "ui/accessibility.h"
#include "ui/key_chords.h"
#include "ui/qstring_utf8.h"
#include "ui/style.h"
#include "view/monitor_texts.h"

namespace quorvel {
namespace {

// Top edges inside the panel, indexed by port, switch or relay number less one. The build loops
// run to the size of the label arrays in the class, so a longer array there needs a longer table
// here. The buttons share the relays' rows.
constexpr int kPortRows[]   = {38, 56, 73, 91, 109, 127, 145};
constexpr int kSwitchRows[] = {188, 211, 235, 258, 281, 304};
constexpr int kRelayRows[]  = {188, 211, 234, 257};

QLabel* Text(QWidget* parent, const QString& caption, QRect geometry, const QFont& font) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(geometry);
    label->setFont(font);
    return label;
}

// The plain box frame matters beyond its looks: MarkChanges thickens its line to show a change,
// and ShowStatus colours the background. The parent owns the label, and the caller keeps only a
// pointer to it.
QLabel* Cell(QWidget* parent, const QString& caption, QRect geometry, const QColor& colour) {
    auto* cell = new QLabel(caption, parent);
    cell->setGeometry(geometry);
    cell->setFrameStyle(QFrame::Box | QFrame::Plain);
    cell->setAlignment(Qt::AlignCenter);
    SetBackground(cell, colour);
    return cell;
}

void Bevel(QWidget* parent, int y) {
    auto* line = new QFrame(parent);
    line->setGeometry(4, y, 162, 3);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
}

// The arrows, Home and End within a group that is one Tab stop: true when the key was one of them.
bool FocusWithin(const std::vector<QWidget*>& group, std::size_t at, const QKeyEvent& key) {
    // The focus stops at the ends and does not wrap: in a group of three, Down at 2 stays at 2 and
    // Up at 0 stays at 0, and the key still counts as taken. The group must not be empty, since
    // size() - 1 would wrap round.
    std::size_t to = at;
    switch (key.key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        to = std::min(at + 1, group.size() - 1);
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
        to = at > 0 ? at - 1 : 0;
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = group.size() - 1;
        break;
    default:
        return false;
    }
    group[to]->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace

// The order of the three calls is binding: BuildAccess uses the cells, Panel1 and the buttons, and
// reads the session's status through w.
MonitorPanel::MonitorPanel(QWidget* parent, Wiring wiring) : QFrame(parent), w(std::move(wiring)) {
    setGeometry(528, 64, 170, 521);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // An explicitly hidden child does not appear along with its parent, so the panel stays away
    // until someone shows it.
    hide();
    BuildCells();
    BuildRunControl();
    BuildAccess();
}

void MonitorPanel::BuildCells() {
    const QFont mono  = DesignFont(Face::CourierNew, 13);
    const QFont plain = font();
    Text(this, QStringLiteral("ШАГ"), {56, 7, 30, 16}, mono);
    // This text and those of the cells below are placeholders that stand until ShowStatus first
    // runs with refresh set.
    stStep = Cell(this, QStringLiteral("0000"), {89, 7, 39, 16}, colour::clBtnFace);
    stStep->setFont(plain);
    Bevel(this, 29);
    for (std::size_t i = 0; i < stP.size(); ++i) {
        const int y    = kPortRows[i];
        // Ports are numbered from 1 in captions and in BoardStatus::Port, arrays from 0, so stP[0]
        // is порт_1.
        const int port = static_cast<int>(i) + 1;
        Text(this, QStringLiteral("порт_%1=").arg(port), {i == 0 ? 8 : 6, y, 60, 16}, mono);
        stP[i]  = Cell(this, QStringLiteral("00000000"), {68, y, 61, 16}, colour::clBtnFace);
        stPd[i] = Cell(this, QStringLiteral("255"), {131, y, 31, 16}, colour::clBtnFace);
        stP[i]->setFont(plain);
        stPd[i]->setFont(plain);
        // The cell shows bit 7 first, while a program writes a port's lines from line 1 on.
        stP[i]->setToolTip(QStringLiteral("порт_%1: линии 8 … 1").arg(port));
    }
    Bevel(this, 172);
    for (std::size_t i = 0; i < stKey.size(); ++i) {
        stKey[i] =
            Cell(this, QStringLiteral("ключ_%1").arg(i + 1), {8, kSwitchRows[i], 52, 20}, colour::clSilver);
        stKey[i]->setFont(mono);
    }
    for (std::size_t i = 0; i < stRele.size(); ++i) {
        stRele[i] =
            Cell(this, QStringLiteral("реле_%1").arg(i + 1), {67, kRelayRows[i], 52, 20}, colour::clSilver);
        stButton[i] =
            Cell(this, QStringLiteral("кн_%1").arg(i + 1), {125, kRelayRows[i], 36, 20}, colour::clSilver);
        stRele[i]->setFont(mono);
        stButton[i]->setFont(mono);
    }
    QFont bold = mono;
    bold.setBold(true);
    // Both captions are Cyrillic letters that look just like Latin A and B; a search for the Latin
    // ones will not find them.
    Text(this, QString(QChar(0x0410)), {96, 287, 12, 16}, bold);  // А
    Text(this, QString(QChar(0x0412)), {124, 287, 12, 16}, bold); // В
    stVarA = Cell(this, QStringLiteral("255"), {75, 305, 35, 19}, colour::clWhite);
    stVarB = Cell(this, QStringLiteral("255"), {123, 305, 35, 19}, colour::clWhite);
    stVarA->setFont(mono);
    stVarB->setFont(mono);
    Bevel(this, 345);
}

void MonitorPanel::BuildRunControl() {
    Panel1 = new QFrame(this);
    Panel1->setGeometry(10, 359, 151, 150);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SetBackground(Panel1, colour::clSilver);
    runControlGroup = new QButtonGroup(this);
    // Checking one button releases the others, so exactly one is down once btBack is checked
    // below. A click on the one already down leaves it down but still emits clicked, which is why
    // Click has to look for repeats.
    runControlGroup->setExclusive(true);
    // Pointers to members let one loop create each button with its lamp and store both in the
    // public fields.
    const struct {
        QToolButton* MonitorPanel::*button;
        QFrame* MonitorPanel::*led;
        int y, ledHeight;
        const char* hint;
    } controls[] = {{&MonitorPanel::btPlay, &MonitorPanel::ledRun, 7, 41, "Старт ( F6 )"},
                    {&MonitorPanel::btStop, &MonitorPanel::ledStop, 53, 41, "Стоп ( F7 )"},
                    {&MonitorPanel::btBack, &MonitorPanel::ledBack, 100, 42, "в Исходное ( F9 )"}};
    for (const auto& c : controls) {
        auto* button = new QToolButton(Panel1);
        button->setGeometry(32, c.y, 84, 42);
        button->setCheckable(true);
        button->setToolTip(QString::fromUtf8(c.hint));
        button->setIconSize(QSize(32, 32));
        // Holds only until BuildAccess, which gives the three buttons Qt::TabFocus instead.
        button->setFocusPolicy(Qt::NoFocus);
        runControlGroup->addButton(button);
        this->*c.button = button;
        auto* led       = new QFrame(Panel1);
        led->setGeometry(119, c.y, 5, c.ledHeight);
        SetBackground(led, colour::clSilver);
        this->*c.led = led;
    }
    connect(btPlay, &QToolButton::clicked, this, [this] { btPlayClick(); });
    connect(btStop, &QToolButton::clicked, this, [this] { btStopClick(); });
    connect(btBack, &QToolButton::clicked, this, [this] { btBackClick(); });
    // setChecked does not emit clicked, so no request goes out. backWasDown stays 0, so the next
    // ShowRunControlImages sees в Исходное as newly down and gives it the down image.
    btBack->setChecked(true);
}

void MonitorPanel::BuildAccess() {
    // A section, not a panel: entering a panel, a reader reads out every longer label in it at once.
    SetAccessibleRole(this, QAccessible::Section);
    setAccessibleName(QStringLiteral("плата"));
    setAccessibleDescription(QStringLiteral("стрелки — от ячейки к ячейке"));
    SetAccessibleRole(Panel1, QAccessible::Grouping);
    for (QToolButton* b : {btPlay, btStop, btBack})
        b->setFocusPolicy(Qt::TabFocus); // a click leaves the focus where it was, Tab reaches them
    // The monitor is one Tab stop; the arrows go from cell to cell within it.
    monitorCells = {stStep};
    // Each port's decimal cell comes before its bits. With the step at index 0, port 3 has its
    // decimal at 5 and its bits at 6; the switches start at 15, the relays at 21, the buttons at
    // 25, and the variables are 29 and 30.
    for (std::size_t i = 0; i < stP.size(); ++i) {
        monitorCells.push_back(stPd[i]);
        monitorCells.push_back(stP[i]);
    }
    for (QLabel* cell : stKey) monitorCells.push_back(cell);
    for (QLabel* cell : stRele) monitorCells.push_back(cell);
    for (QLabel* cell : stButton) monitorCells.push_back(cell);
    monitorCells.push_back(stVarA);
    monitorCells.push_back(stVarB);
    // Only the first cell accepts Tab. The others are reached by setFocus, which works whatever
    // their focus policy.
    stStep->setFocusPolicy(Qt::TabFocus);
    const BoardStatus& status = w.session.Link().Status();
    // Gives names to the cells and run control before any block is shown. statusShown stays false,
    // so the first ShowStatus still writes everything.
    NameCells(status);
    NameRunState(status);
}

void MonitorPanel::LoadGlyphs(const std::string& resources) {
    const struct {
        QPixmap MonitorPanel::*member;
        const char* file;
    } glyphs[] = {
        {&MonitorPanel::glyphPlayUp, "Res/play1.bmp"}, {&MonitorPanel::glyphPlayDown, "Res/play2.bmp"},
        {&MonitorPanel::glyphStopUp, "Res/stop1.bmp"}, {&MonitorPanel::glyphStopDown, "Res/stop2.bmp"},
        {&MonitorPanel::glyphBackUp, "Res/back1.bmp"}, {&MonitorPanel::glyphBackDown, "Res/back2.bmp"}};
    for (const auto& g : glyphs) {
        // No separator is added here, so a directory in resources must end with one.
        const QString path = QString::fromStdString(resources) + g.file;
        if (!(this->*g.member).load(path, "BMP"))
            throw std::runtime_error("Cannot open file " + path.toStdString());
    }
    // Reached only when all six images have loaded. The up images agree with the wasDown flags,
    // which start at 0.
    btPlay->setIcon(QIcon(glyphPlayUp));
    btStop->setIcon(QIcon(glyphStopUp));
    btBack->setIcon(QIcon(glyphBackUp)); // down, but its down image comes with the first tick
}

// Icons already set keep their own share of the pixel data and stay visible. A change of button
// after this would set an empty icon.
void MonitorPanel::ReleaseGlyphs() {
    glyphPlayUp = glyphPlayDown = glyphStopUp = glyphStopDown = glyphBackUp = glyphBackDown = QPixmap();
}

void MonitorPanel::btPlayClick() {
    Click(RunControlButton::Play, playWasDown);
}
void MonitorPanel::btStopClick() {
    Click(RunControlButton::Stop, stopWasDown);
}
void MonitorPanel::btBackClick() {
    Click(RunControlButton::Back, backWasDown);
}

// wasDown is a copy taken before ShowRunControlImages updates the flags. The button itself cannot
// tell: Qt has already checked it by the time clicked arrives. With Play down, a click on Stop
// passes 0 and sends the request; a second click passes 1 and sends nothing. runStarts is called
// even for such a repeat, but not for Stop.
void MonitorPanel::Click(RunControlButton button, std::uint8_t wasDown) {
    if (button != RunControlButton::Stop && w.runStarts) w.runStarts();
    if (!wasDown) w.session.RunControl(button);
    ShowRunControlImages();
}

QToolButton* MonitorPanel::Button(RunControlButton button) const {
    return button == RunControlButton::Play ? btPlay : button == RunControlButton::Stop ? btStop : btBack;
}

// Goes through click() so that a key checks the button, releases the others and reaches Click
// exactly as the mouse does.
void MonitorPanel::Press(RunControlButton button) {
    if (isVisible()) Button(button)->click();
}

void MonitorPanel::ShowDown(RunControlButton button) {
    // setChecked emits no clicked, so Click does not run. Updating the images also sets the flag,
    // so a following click on this button counts as a repeat.
    Button(button)->setChecked(true);
    ShowRunControlImages();
}

void MonitorPanel::ShowRunControlImages() {
    const struct {
        QToolButton* button;
        // A reference to the member, so the assignment at the end of the loop is what the next
        // click is judged by.
        std::uint8_t& wasDown;
        const QPixmap& up;
        const QPixmap& down;
    } glyphs[] = {{btPlay, playWasDown, glyphPlayUp, glyphPlayDown},
                  {btStop, stopWasDown, glyphStopUp, glyphStopDown},
                  {btBack, backWasDown, glyphBackUp, glyphBackDown}};
    for (const auto& g : glyphs) {
        // Icons are replaced only when a button has changed since the last call, so calling this
        // repeatedly costs little.
        const bool down = g.button->isChecked();
        if (down && !g.wasDown) g.button->setIcon(QIcon(g.down));
        if (!down && g.wasDown) g.button->setIcon(QIcon(g.up));
        g.wasDown = down ? 1 : 0;
    }
}

void MonitorPanel::ShowStatus(const BoardStatus& status, bool refresh) {
    // Ten ticks a second against a board that mostly stands still: while the block and its refresh
    // gate are the ones shown, there is nothing to write.
    if (statusShown && refresh == shownRefresh && status.bytes == shownStatus.bytes) return;
    // The block is remembered even when its values are not written. If it arrives with refresh off
    // and comes again unchanged with refresh on, shownRefresh differs, the early return is passed
    // over and the values are caught up.
    statusShown            = true;
    shownRefresh           = refresh;
    shownStatus            = status;
    const std::uint8_t run = status.bytes[BoardStatus::kRunState];
    // Not by colour alone: a lit lamp is a filled bar, an unlit one an empty outline.
    const auto led = [](QFrame* lamp, bool lit) {
        SetBackground(lamp, lit ? colour::clLime : colour::clSilver);
        lamp->setFrameStyle(lit ? QFrame::NoFrame : QFrame::Box | QFrame::Plain);
    };
    led(ledRun, run & BoardStatus::kRunning);
    led(ledStop, run & BoardStatus::kStopped);
    led(ledBack, run & BoardStatus::kAtInitialState);
    NameRunState(status);
    // Beyond this point lie the values, the switch, relay and button lamps and their names; with
    // refresh off they all keep their last state together.
    if (!refresh) return;
    stStep->setText(ToQString(DecimalText(status.Step())));
    for (std::size_t i = 0; i < stP.size(); ++i) {
        stP[i]->setText(ToQString(PortBitsText(status.Port(static_cast<int>(i) + 1))));
        stPd[i]->setText(ToQString(DecimalText(status.Port(static_cast<int>(i) + 1))));
    }
    // The font is touched only when the lamp changes, as its bold flag doubles as the record of
    // the state shown.
    const auto light = [](QLabel* cell, bool on) {
        SetBackground(cell, on ? colour::clLime : colour::clSilver);
        // Not by colour alone: a lit cell's caption is bold and underlined.
        if (cell->font().bold() == on) return;
        QFont font = cell->font();
        font.setBold(on);
        font.setUnderline(on);
        cell->setFont(font);
    };
    // Bit i belongs to lamp i + 1: a byte of 5 (binary 101) lights ключ_1 and ключ_3.
    for (std::size_t i = 0; i < stKey.size(); ++i)
        light(stKey[i], status.bytes[BoardStatus::kKeys] & (1u << i));
    for (std::size_t i = 0; i < stRele.size(); ++i)
        light(stRele[i], status.bytes[BoardStatus::kRelays] & (1u << i));
    for (std::size_t i = 0; i < stButton.size(); ++i)
        light(stButton[i], status.bytes[BoardStatus::kButtons] & (1u << i));
    stVarA->setText(ToQString(DecimalText(status.bytes[BoardStatus::kVarA])));
    stVarB->setText(ToQString(DecimalText(status.bytes[BoardStatus::kVarB])));
    // Must follow the setText calls, because NameCells reads the values back from the cells'
    // texts.
    NameCells(status);
}

// Works on two states given by the caller, not on the cells' texts. A port's two cells are marked
// together, and the button lamps are never marked.
void MonitorPanel::MarkChanges(const BoardState& before, const BoardState& after) {
    const auto mark = [](QLabel* cell, bool changed) { cell->setLineWidth(changed ? 3 : 1); };
    mark(stStep, before.step != after.step);
    for (std::size_t i = 0; i < stP.size(); ++i) {
        mark(stP[i], before.ports[i] != after.ports[i]);
        mark(stPd[i], before.ports[i] != after.ports[i]);
    }
    // XOR leaves a 1 where a switch differs: 101 before and 110 after give 011, so ключ_1 and
    // ключ_2 get the thick frame and ключ_3 keeps the thin one.
    for (std::size_t i = 0; i < stKey.size(); ++i) mark(stKey[i], ((before.keys ^ after.keys) >> i) & 1u);
    for (std::size_t i = 0; i < stRele.size(); ++i)
        mark(stRele[i], ((before.relays ^ after.relays) >> i) & 1u);
    mark(stVarA, before.a != after.a);
    mark(stVarB, before.b != after.b);
}

// Each cell says what it is and what it shows; a lamp's state in words.
void MonitorPanel::NameCells(const BoardStatus& status) {
    // Setting a name makes Qt notify screen readers, so a name that has not changed is left alone.
    const auto name = [](QLabel* cell, const std::string& text) {
        const QString said = ToQString(text);
        if (cell->accessibleName() != said) cell->setAccessibleName(said);
    };
    // Values are taken from the cell itself, so what is spoken matches what is displayed. Lamps
    // have only a caption as text, so their state comes from the status bits instead.
    const auto shown = [](const QLabel* cell) { return cell->text().toStdString(); };
    name(stStep, StepName(shown(stStep)));
    for (std::size_t i = 0; i < stP.size(); ++i) {
        const int port = static_cast<int>(i) + 1;
        name(stPd[i], PortName(port, shown(stPd[i])));
        name(stP[i], PortBitsName(port, shown(stP[i])));
    }
    const auto lamps = [&](const auto& cells, Lamp lamp, std::size_t byte) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            name(cells[i], LampName(lamp, static_cast<int>(i) + 1, ((status.bytes[byte] >> i) & 1u) != 0));
    };
    lamps(stKey, Lamp::Key, BoardStatus::kKeys);
    lamps(stRele, Lamp::Relay, BoardStatus::kRelays);
    lamps(stButton, Lamp::Button, BoardStatus::kButtons);
    // The flag picks the variable: false for А, true for В.
    name(stVarA, VariableName(false, shown(stVarA)));
    name(stVarB, VariableName(true, shown(stVarB)));
}

// The run-control group says what the board does, which its lamps show.
void MonitorPanel::NameRunState(const BoardStatus& status) {
    const QString control = ToQString(RunControlName(status.bytes[BoardStatus::kRunState]));
    if (Panel1->accessibleName() != control) Panel1->setAccessibleName(control);
}

// The monitor and run control are one Tab stop each, as a group of choices is; the arrows move within
// them, never pressing a run-control button (Space or the button's key does).
bool MonitorPanel::NavigationKey(QWidget* widget, const QKeyEvent& key) {
    const auto cell = std::find(monitorCells.begin(), monitorCells.end(), widget);
    if (cell != monitorCells.end()) {
        if (IsTabKey(key)) {
            // Tab leaves the monitor from any cell, to where it would from the first.
            const bool forward = key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier);
            // The search starts from the step cell, not from the focused one, so Shift+Tab on a
            // cell in the middle leaves the monitor and does not stop at its first cell.
            QWidget* next      = stStep;
            // The focus chain is a ring. Widgets that refuse Tab, are hidden or are disabled are
            // passed over, the other cells among them; if nothing qualifies, the walk ends back at
            // stStep, which takes the focus.
            do next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
            while (next != stStep &&
                   !((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()));
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return FocusWithin(monitorCells, static_cast<std::size_t>(cell - monitorCells.begin()), key);
    }
    // Same order as on the panel, top to bottom. Tab is not handled here: FocusWithin returns
    // false for it, and the caller learns that the key was not taken.
    const std::vector<QWidget*> runControl = {btPlay, btStop, btBack};
    const auto run                         = std::find(runControl.begin(), runControl.end(), widget);
    return run != runControl.end() &&
           FocusWithin(runControl, static_cast<std::size_t>(run - runControl.begin()), key);
}

} // namespace quorvel
