// The monitor panel, the run-control buttons and the 100 ms timer.
#include <QButtonGroup>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>

#include "settings/settings.h"
#include "ui/main_window.h"
#include "ui/qstring_utf8.h"
#include "ui/step_bar.h"
#include "ui/style.h"
#include "ui/virtual_board_window.h"
#include "view/monitor_texts.h"
#include "view/running_line.h"

namespace quorvel {
namespace {

constexpr int kPortRows[]     = {38, 56, 73, 91, 109, 127, 145};
constexpr int kSwitchRows[]   = {188, 211, 235, 258, 281, 304};
constexpr int kRelayRows[]    = {188, 211, 234, 257};
constexpr int kTicksPerSecond = 10;
constexpr int kBlinkOnTick    = 5;
constexpr int kBlinkOffTick   = 9;

QLabel* Text(QWidget* parent, const QString& caption, QRect geometry, const QFont& font) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(geometry);
    label->setFont(font);
    return label;
}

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

// The system's date and time separators, as its short formats write them.
QChar Separator(const QString& format, QChar fallback) {
    for (const QChar c : format)
        if (!c.isLetter() && !c.isSpace()) return c;
    return fallback;
}

} // namespace

void TMainForm::BuildMonitorPanel() {
    pnControl = new QFrame(this);
    pnControl->setGeometry(528, 64, 170, 521);
    pnControl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnControl->hide();
    const QFont mono  = DesignFont(Face::CourierNew, 13);
    const QFont plain = font();

    Text(pnControl, QStringLiteral("ШАГ"), {56, 7, 30, 16}, mono);
    stStep = Cell(pnControl, QStringLiteral("0000"), {89, 7, 39, 16}, colour::clBtnFace);
    stStep->setFont(plain);
    Bevel(pnControl, 29);
    for (int i = 0; i < 7; ++i) {
        const int y = kPortRows[i];
        Text(pnControl, QStringLiteral("порт_%1=").arg(i + 1), {i == 0 ? 8 : 6, y, 60, 16}, mono);
        stP[i]  = Cell(pnControl, QStringLiteral("00000000"), {68, y, 61, 16}, colour::clBtnFace);
        stPd[i] = Cell(pnControl, QStringLiteral("255"), {131, y, 31, 16}, colour::clBtnFace);
        stP[i]->setFont(plain);
        stPd[i]->setFont(plain);
        // The cell shows bit 7 first, while a program writes a port's lines from line 1 on.
        stP[i]->setToolTip(QStringLiteral("порт_%1: линии 8 … 1").arg(i + 1));
    }
    Bevel(pnControl, 172);
    for (int i = 0; i < 6; ++i) {
        stKey[i] = Cell(pnControl, QStringLiteral("ключ_%1").arg(i + 1), {8, kSwitchRows[i], 52, 20},
                        colour::clSilver);
        stKey[i]->setFont(mono);
    }
    for (int i = 0; i < 4; ++i) {
        stRele[i]   = Cell(pnControl, QStringLiteral("реле_%1").arg(i + 1), {67, kRelayRows[i], 52, 20},
                           colour::clSilver);
        stButton[i] = Cell(pnControl, QStringLiteral("кн_%1").arg(i + 1), {125, kRelayRows[i], 36, 20},
                           colour::clSilver);
        stRele[i]->setFont(mono);
        stButton[i]->setFont(mono);
    }
    QFont bold = mono;
    bold.setBold(true);
    Text(pnControl, QString(QChar(0x0410)), {96, 287, 12, 16}, bold);  // А
    Text(pnControl, QString(QChar(0x0412)), {124, 287, 12, 16}, bold); // В
    stVarA = Cell(pnControl, QStringLiteral("255"), {75, 305, 35, 19}, colour::clWhite);
    stVarB = Cell(pnControl, QStringLiteral("255"), {123, 305, 35, 19}, colour::clWhite);
    stVarA->setFont(mono);
    stVarB->setFont(mono);
    Bevel(pnControl, 345);

    Panel1 = new QFrame(pnControl);
    Panel1->setGeometry(10, 359, 151, 150);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SetBackground(Panel1, colour::clSilver);
    runControlGroup = new QButtonGroup(this);
    runControlGroup->setExclusive(true);
    const struct {
        QToolButton* TMainForm::*button;
        QFrame* TMainForm::*led;
        int y, ledHeight;
        const char* hint;
    } controls[] = {{&TMainForm::btPlay, &TMainForm::ledRun, 7, 41, "Старт ( F6 )"},
                    {&TMainForm::btStop, &TMainForm::ledStop, 53, 41, "Стоп ( F7 )"},
                    {&TMainForm::btBack, &TMainForm::ledBack, 100, 42, "в Исходное ( F9 )"}};
    for (const auto& c : controls) {
        auto* button = new QToolButton(Panel1);
        button->setGeometry(32, c.y, 84, 42);
        button->setCheckable(true);
        button->setToolTip(QString::fromUtf8(c.hint));
        button->setIconSize(QSize(32, 32));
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
    btBack->setChecked(true);
}

void TMainForm::ShowGlyph(QToolButton* button, const QPixmap& glyph) {
    button->setIcon(QIcon(glyph));
}

// A click on the button that was already down sends nothing; a click on another one raises run control
// for it, and clicks before the request goes out leave one request, for the button clicked last.
// The buttons' images and what counts as down follow at once, not at the next tick: a key that comes
// sooner is judged against the button pressed last.
void TMainForm::btPlayClick() {
    ClearStepChanges();
    if (!playWasDown) session.RunControl(RunControlButton::Play);
    ShowRunControlImages();
}
void TMainForm::btStopClick() {
    if (!stopWasDown) session.RunControl(RunControlButton::Stop);
    ShowRunControlImages();
}
void TMainForm::btBackClick() {
    ClearStepChanges();
    if (!backWasDown) session.RunControl(RunControlButton::Back);
    ShowRunControlImages();
}

// A changed cell gets a thick frame (a shape, not a colour) until the next step or run.
void TMainForm::MarkStepChanges(const BoardState& before, const BoardState& after) {
    const auto mark = [](QLabel* cell, bool changed) { cell->setLineWidth(changed ? 3 : 1); };
    mark(stStep, before.step != after.step);
    for (std::size_t i = 0; i < 7; ++i) {
        mark(stP[i], before.ports[i] != after.ports[i]);
        mark(stPd[i], before.ports[i] != after.ports[i]);
    }
    for (std::size_t i = 0; i < stKey.size(); ++i) mark(stKey[i], ((before.keys ^ after.keys) >> i) & 1u);
    for (std::size_t i = 0; i < stRele.size(); ++i)
        mark(stRele[i], ((before.relays ^ after.relays) >> i) & 1u);
    mark(stVarA, before.a != after.a);
    mark(stVarB, before.b != after.b);
    if (BoardForm) BoardForm->MarkChangesSince(before);
}

void TMainForm::ClearStepChanges() {
    MarkStepChanges({}, {});
    if (BoardForm) BoardForm->MarkChangesSince(std::nullopt);
    stepBar->Say({});
}

QString LinkUpText(std::int32_t ioCount) {
    return QString::asprintf("СВЯЗЬ-ОК  ( I/O count: %06ld )", static_cast<long>(ioCount));
}

// Displays only: the values come from the link's reply handling, the requests go out through it.
void TMainForm::TmTimer() {
    ++tickCount;
    arranger.KeepTitleOnScreen();
    ShowRunControlImages();
    ShowBoardStatus();
    ShowLineCounter();
    if (tickCount == kTicksPerSecond) {
        ShowClock();
        // The counter restarts before the link state is shown: its blink counts the ticks 1..9, 0.
        tickCount = 0;
        CheckTextChange();
    }
    ShowLinkState();
    ShowRunningLine();
    stepBar->Tick();
}

// The down image for the button that went down, the up image for the one that came up.
void TMainForm::ShowRunControlImages() {
    const struct {
        QToolButton* button;
        std::uint8_t& wasDown;
        const QPixmap& up;
        const QPixmap& down;
    } glyphs[] = {{btPlay, playWasDown, glyphPlayUp, glyphPlayDown},
                  {btStop, stopWasDown, glyphStopUp, glyphStopDown},
                  {btBack, backWasDown, glyphBackUp, glyphBackDown}};
    for (const auto& g : glyphs) {
        const bool down = g.button->isChecked();
        if (down && !g.wasDown) ShowGlyph(g.button, g.down);
        if (!down && g.wasDown) ShowGlyph(g.button, g.up);
        g.wasDown = down ? 1 : 0;
    }
}

// The lamps follow every status block; the values only while the board lets the panel refresh.
void TMainForm::ShowBoardStatus() {
    const BoardStatus& status = Link().Status();
    // Ten ticks a second against a board that mostly stands still: while the block and its refresh
    // gate are the ones shown, there is nothing to write.
    const bool refresh = Link().PanelRefresh();
    if (statusShown && refresh == shownRefresh && status.bytes == shownStatus.bytes) return;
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
    NameRunState();
    if (!refresh) return;
    stStep->setText(ToQString(DecimalText(status.Step())));
    for (int i = 0; i < 7; ++i) {
        stP[i]->setText(ToQString(PortBitsText(status.Port(i + 1))));
        stPd[i]->setText(ToQString(DecimalText(status.Port(i + 1))));
    }
    auto light = [](QLabel* cell, bool on) {
        SetBackground(cell, on ? colour::clLime : colour::clSilver);
        // Not by colour alone: a lit cell's caption is bold and underlined.
        if (cell->font().bold() == on) return;
        QFont font = cell->font();
        font.setBold(on);
        font.setUnderline(on);
        cell->setFont(font);
    };
    for (int i = 0; i < 6; ++i) light(stKey[i], status.bytes[BoardStatus::kKeys] & (1u << i));
    for (int i = 0; i < 4; ++i) light(stRele[i], status.bytes[BoardStatus::kRelays] & (1u << i));
    for (int i = 0; i < 4; ++i) light(stButton[i], status.bytes[BoardStatus::kButtons] & (1u << i));
    stVarA->setText(ToQString(DecimalText(status.bytes[BoardStatus::kVarA])));
    stVarB->setText(ToQString(DecimalText(status.bytes[BoardStatus::kVarB])));
    NameMonitorCells();
}

void TMainForm::ShowLineCounter() {
    const QPlainTextEdit* area = !edit->isHidden() ? edit : !editConsol->isHidden() ? editConsol : nullptr;
    stNumLine->setText(area ? QString::asprintf("стр.=%3i / %3i", area->textCursor().blockNumber() + 1,
                                                area->document()->blockCount())
                            : QString());
}

void TMainForm::ShowClock() {
    const QLocale locale = QLocale::system();
    const QChar date     = Separator(locale.dateFormat(QLocale::ShortFormat), '/');
    const QChar time     = Separator(locale.timeFormat(QLocale::ShortFormat), ':');
    const QDateTime now  = QDateTime::currentDateTime();
    SetStatusText(
        2, now.toString(QStringLiteral("   dd%1MM%1yyyy                   hh%2mm%2ss").arg(date, time)));
}

// By content: a character replaced by another of the same length is a change too.
void TMainForm::CheckTextChange() {
    if (!document.TextChanged(ScreenText())) return; // a change voids the checked image
    ShowMessage(QStringLiteral("программа изменена..."), colour::clBlue, MessageAbout::Program);
    if (!btSaveToFile->isEnabled()) btSaveToFile->setEnabled(true);
}

// The board's step counts the words of the image it runs, and the check knows the line of each word.
void TMainForm::ShowRunningLine() {
    const BoardStatus& status = Link().Status();
    const int line = RunningLine(status.bytes[BoardStatus::kRunState], status.Step(), Link().LinkUp(),
                                 document.IsUploaded(), WordLines(program));
    edit->MarkRunningLine(line);
    // The view goes along with a run on the virtual board, whose steps and slow pace are there to be
    // watched line by line.
    if (line > 0 && iniFileData.followRun != 0 && session.OnVirtualBoard()) edit->FollowLine(line);
}

void TMainForm::ShowLinkState() {
    AnnounceLinkState();
    if (Link().LinkUp()) {
        SetStatusText(1, LinkUpText(Link().IoCount()));
        if (pnControl->isHidden()) pnControl->show();
        return;
    }
    if (tickCount == kBlinkOnTick) SetStatusText(1, QStringLiteral("       НЕТ СВЯЗИ !!!    "));
    if (tickCount == kBlinkOffTick) SetStatusText(1, QStringLiteral(" "));
    if (!pnControl->isHidden()) pnControl->hide();
}

} // namespace quorvel
