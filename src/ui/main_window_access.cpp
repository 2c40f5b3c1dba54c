// The main window for a user without a mouse or without sight: the names, the Tab order, the keys that
// leave the text areas and close the side windows, the monitor's keys (its panel moves through its
// cells), the text size on Ctrl+plus and Ctrl+minus, and the outcomes announced.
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

#include "settings/settings.h"
#include "ui/accessibility.h"
#include "ui/command_help_window.h"
#include "ui/console_help_window.h"
#include "ui/key_chords.h"
#include "ui/main_window.h"
#include "ui/qstring_utf8.h"
#include "ui/step_bar.h"
#include "ui/style.h"
#include "ui/text_zoom.h"
#include "ui/timeline_window.h"
#include "ui/virtual_board_window.h"

namespace quorvel {

void TMainForm::BuildAccess() {
    for (QToolButton* b : {btNew, btLoadFromFile, btExamples, btSaveToFile, btPrintFile, btParam, btHelp,
                           btCheck, btSend, btTimeline})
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
    stNumLine->setAccessibleName(QStringLiteral("строка"));
    stError->setAccessibleName(QStringLiteral("сообщение"));

    SetTabOrder();
}

void TMainForm::SetTabOrder() {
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
                              pnControl->stStep,
                              pnControl->btPlay,
                              pnControl->btStop,
                              pnControl->btBack};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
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

// A step up or down the sizes, or back to the design's (0); kept in the settings file at once, since
// the settings dialog reads the file again.
void TMainForm::StepTextZoom(int direction) {
    const int zoom = SteppedTextZoom(iniFileData.textZoom, direction);
    if (zoom == iniFileData.textZoom) return;
    INI_FILE_DATA settings = iniFileData;
    settings.textZoom      = static_cast<std::int16_t>(zoom);
    SetSettings(settings);
    ApplyTextZoom(*edit, *editConsol, zoom);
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

    if (mods == Qt::NoModifier && pnControl->NavigationKey(widget, *key)) return true;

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
