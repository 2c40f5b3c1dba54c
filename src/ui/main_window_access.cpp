// The main window for a user without a mouse or without sight: the Tab order, the keys that leave the
// editor and close the side windows, the monitor's cells one by one on the arrow keys, the text size
// on Ctrl+plus and Ctrl+minus, and the outcomes announced through the status bar.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "settings/settings.h"
#include "ui/accessibility.h"
#include "ui/command_help_window.h"
#include "ui/console_help_window.h"
#include "ui/main_window.h"
#include "ui/qstring_utf8.h"
#include "ui/step_bar.h"
#include "ui/style.h"
#include "ui/timeline_window.h"
#include "ui/virtual_board_window.h"
#include "view/monitor_texts.h"

namespace quorvel {
namespace {

constexpr int kEditorFontPx  = 16;
constexpr int kConsoleFontPx = 15;

// The text sizes Ctrl+plus and Ctrl+minus step through, in per cent; 100 is Ctrl+0's.
constexpr int kTextZooms[] = {80, 90, 100, 110, 125, 150, 175, 200};
static_assert(std::is_sorted(std::begin(kTextZooms), std::end(kTextZooms)), "in increasing order");
static_assert(kTextZooms[2] == 100, "the design's size is one of the steps");

int ZoomedPx(int px, int zoom) {
    return static_cast<int>(std::lround(px * zoom / 100.0));
}

bool IsTabKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
}

// The arrows, Home and End within a group that is one Tab stop: true when the key was one of them.
bool FocusWithin(const std::vector<QWidget*>& group, std::size_t at, const QKeyEvent& key) {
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

int ClampTextZoom(int zoom) {
    return std::clamp(zoom, kTextZooms[0], kTextZooms[std::size(kTextZooms) - 1]);
}

void TMainForm::BuildAccess() {
    for (QToolButton* b : {btNew, btLoadFromFile, btExamples, btSaveToFile, btPrintFile, btParam, btHelp,
                           btCheck, btSend, btTimeline, btPlay, btStop, btBack})
        b->setFocusPolicy(Qt::TabFocus); // a click leaves the focus in the editor, Tab reaches them
    const QString textKeys = QStringLiteral("Tab вставляет табуляцию; Ctrl+Tab и Ctrl+Shift+Tab — к "
                                            "следующему и предыдущему элементу окна");
    const QString editKeys = textKeys + QStringLiteral("; F3 — замечание к строке");
    edit->setAccessibleName(QStringLiteral("программа"));
    edit->setAccessibleDescription(editKeys);
    // The breakpoints are pictures in the gutter: the description lists their lines.
    connect(edit, &ProgramEditor::BreakpointsChanged, this, [this, editKeys] {
        QStringList lines;
        for (const int line : edit->Breakpoints()) lines << QString::number(line);
        edit->setAccessibleDescription(
            lines.isEmpty() ? editKeys
                            : editKeys + QStringLiteral("; точки остановки: строки ") + lines.join(", "));
    });
    editConsol->setAccessibleName(QStringLiteral("консоль"));
    editConsol->setAccessibleDescription(textKeys);
    const char* const panels[] = {"порт", "связь", "время"};
    for (std::size_t i = 0; i < stBarPanels.size(); ++i)
        stBarPanels[i]->setAccessibleName(QString::fromUtf8(panels[i]));
    stBar->setAccessibleName(QStringLiteral("строка состояния"));
    stNumLine->setAccessibleName(QStringLiteral("строка"));
    stError->setAccessibleName(QStringLiteral("сообщение"));
    // A section, not a panel: entering a panel, a reader reads out every longer label in it at once.
    SetAccessibleRole(pnControl, QAccessible::Section);
    pnControl->setAccessibleName(QStringLiteral("плата"));
    pnControl->setAccessibleDescription(QStringLiteral("стрелки — от ячейки к ячейке"));
    SetAccessibleRole(Panel1, QAccessible::Grouping);

    // The monitor is one Tab stop; the arrows go from cell to cell within it.
    monitorCells = {stStep};
    for (std::size_t i = 0; i < stP.size(); ++i) {
        monitorCells.push_back(stPd[i]);
        monitorCells.push_back(stP[i]);
    }
    for (QLabel* cell : stKey) monitorCells.push_back(cell);
    for (QLabel* cell : stRele) monitorCells.push_back(cell);
    for (QLabel* cell : stButton) monitorCells.push_back(cell);
    monitorCells.push_back(stVarA);
    monitorCells.push_back(stVarB);
    stStep->setFocusPolicy(Qt::TabFocus);
    NameMonitorCells();
    NameRunState();

    QWidget* const order[] = {btNew,
                              btLoadFromFile,
                              btExamples,
                              btSaveToFile,
                              btPrintFile,
                              btTimeline,
                              btParam,
                              btHelp,
                              btCheck,
                              btSend,
                              edit,
                              editConsol,
                              stepBar->btStep,
                              stepBar->btRunToCursor,
                              stepBar->cbPace,
                              stStep,
                              btPlay,
                              btStop,
                              btBack};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

// Each cell says what it is and what it shows; a lamp's state in words.
void TMainForm::NameMonitorCells() {
    const auto name = [](QLabel* cell, const std::string& text) {
        const QString said = ToQString(text);
        if (cell->accessibleName() != said) cell->setAccessibleName(said);
    };
    const auto shown = [](const QLabel* cell) { return cell->text().toStdString(); };
    const BoardStatus& status = Link().Status();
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
    name(stVarA, VariableName(false, shown(stVarA)));
    name(stVarB, VariableName(true, shown(stVarB)));
}

// The run-control group says what the board does, which its lamps show.
void TMainForm::NameRunState() {
    const QString control = ToQString(RunControlName(Link().Status().bytes[BoardStatus::kRunState]));
    if (Panel1->accessibleName() != control) Panel1->setAccessibleName(control);
}

void TMainForm::Announce(const QString& text) {
    announcer->Announce(text.trimmed());
}

// The link going down or coming back, once per change; the start-up's first state is no news.
void TMainForm::AnnounceLinkState() {
    const bool up = Link().LinkUp();
    if (linkStarted && announcedLinkUp && *announcedLinkUp != up)
        Announce(up ? QStringLiteral("СВЯЗЬ-ОК") : QStringLiteral("НЕТ СВЯЗИ"));
    if (linkStarted) announcedLinkUp = up;
}

void TMainForm::ApplyTextZoom() {
    const int zoom = ClampTextZoom(iniFileData.textZoom);
    QFont editor   = edit->font();
    editor.setPixelSize(ZoomedPx(kEditorFontPx, zoom));
    edit->setFont(editor);
    QFont console = editConsol->font();
    console.setPixelSize(ZoomedPx(kConsoleFontPx, zoom));
    editConsol->setFont(console);
    // A new font lays the text out anew from its top: the line being worked on (the caret's, or the
    // one a failed check marked, where the caret is) stays in view.
    edit->ensureCursorVisible();
    editConsol->ensureCursorVisible();
}

// A step up or down the sizes, or back to the design's (0); kept in the settings file at once, since
// the settings dialog reads the file again.
void TMainForm::StepTextZoom(int direction) {
    const int now = ClampTextZoom(iniFileData.textZoom);
    int zoom      = 100;
    if (direction > 0) {
        const auto* next = std::upper_bound(std::begin(kTextZooms), std::end(kTextZooms), now);
        zoom             = next == std::end(kTextZooms) ? now : *next;
    } else if (direction < 0) {
        const auto* at = std::lower_bound(std::begin(kTextZooms), std::end(kTextZooms), now);
        zoom           = at == std::begin(kTextZooms) ? now : *(at - 1);
    }
    if (zoom == iniFileData.textZoom) return;
    INI_FILE_DATA settings = iniFileData;
    settings.textZoom      = static_cast<std::int16_t>(zoom);
    SetSettings(settings);
    ApplyTextZoom();
    SaveSettings(environment.directory); // a failure is reported by the save at the close
}

// Keys for reaching things: Ctrl+Tab out of the text areas (whose Tab is text), Escape out of a side
// window, the arrows through the monitor, and the text size. Not while a modal dialog has the keys.
bool TMainForm::AccessKey(QObject* receiver, QKeyEvent* key) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || QApplication::activeModalWidget()) return false;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);

    if (IsTabKey(*key) && mods == Qt::ControlModifier && (widget == edit || widget == editConsol)) {
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        focusNextPrevChild(!back);
        return true;
    }
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier && widget->window() != this)
        return CloseSideWindow(widget->window());

    // The monitor and run control are one Tab stop each, as a group of choices is; the arrows move
    // within them, never pressing a run-control button (Space or the button's key does).
    const auto cell = std::find(monitorCells.begin(), monitorCells.end(), widget);
    if (cell != monitorCells.end() && mods == Qt::NoModifier) {
        if (IsTabKey(*key)) {
            // Tab leaves the monitor from any cell, to where it would from the first.
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            QWidget* next      = stStep;
            do next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
            while (next != stStep &&
                   !((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()));
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return FocusWithin(monitorCells, static_cast<std::size_t>(cell - monitorCells.begin()), *key);
    }
    const std::vector<QWidget*> runControl = {btPlay, btStop, btBack};
    const auto run                         = std::find(runControl.begin(), runControl.end(), widget);
    if (run != runControl.end() && mods == Qt::NoModifier)
        return FocusWithin(runControl, static_cast<std::size_t>(run - runControl.begin()), *key);

    if (mods == Qt::ControlModifier && widget->window() == this) {
        switch (key->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal: // the plus key unshifted
            StepTextZoom(1);
            return true;
        case Qt::Key_Minus:
            StepTextZoom(-1);
            return true;
        case Qt::Key_0:
            StepTextZoom(0);
            return true;
        default:
            break;
        }
    }
    return false;
}

// The help windows and the timeline close; the board's window is the board itself and stays, handing
// the keys back to the main window.
bool TMainForm::CloseSideWindow(QWidget* window) {
    if (window == HelpForm.get() || window == HelpConsolForm.get()) {
        window->hide();
        arranger.Arrange();
    } else if (window == TimelineForm.get()) {
        TimelineForm->hide();
    } else if (window != BoardForm.get()) {
        return false;
    }
    activateWindow();
    raise();
    return true;
}

} // namespace quorvel
