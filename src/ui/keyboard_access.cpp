/*
 * Handles the keys that depend on where the focus is and which window has it. The constructor
 * chains the controls for Tab once; after that Key gets each press with its receiver and tries the
 * cases from the narrowest to the widest, where true means the press goes no further. The zoom
 * keys change the shared settings first, then both text areas, then the file. The caret's advice
 * uses the editor's own line text and goes both to a tooltip and to the announcer.
 */
#include "ui/keyboard_access.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>
#include <QToolTip>
#include <iterator>

#include "language/line_advice.h"
#include "settings/settings.h"
#include "ui/key_chords.h"
#include "ui/main_controls.h"
#include "ui/monitor_panel.h"
#include "ui/program_editor.h"
#include "ui/program_highlighter.h"
#include "ui/qstring_utf8.h"
#include "ui/side_windows.h"
#include "ui/step_bar.h"
#include "ui/text_zoom.h"

namespace quorvel {

// The controls, the step bar and the monitor must already be built, the timeline's button
// included, because their pointers are read here.
KeyboardAccess::KeyboardAccess(Wiring wiring) : w(std::move(wiring)) {
    const MainControls& c  = w.controls;
    QWidget* const order[] = {c.btNew,          c.btLoadFromFile, c.btExamples,     c.btSaveToFile,
                              c.btPrintFile,    c.btTimeline,     c.btParam,        c.btHelp,
                              c.btTask,         c.btCheck,        c.btRun,          c.btShare,        c.btSend,
                              c.edit,           c.editConsol,     w.stepBar.btStep, w.stepBar.btRunToCursor,
                              w.stepBar.cbPace, w.monitor.stStep, w.monitor.btPlay, w.monitor.btStop,
                              w.monitor.btBack};
    // Each call puts one control behind its predecessor, so the pairs must be linked from first to
    // last for the chain to hold.
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

bool KeyboardAccess::Key(QObject* receiver, const QKeyEvent& key) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || QApplication::activeModalWidget()) return false;
    // Shift is dropped because some layouts need it to type a plus. Whoever needs Shift must read
    // key.modifiers() again, as the Ctrl+Tab case does.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool inText                = widget == w.controls.edit || widget == w.controls.editConsol;
    if (IsTabKey(key) && mods == Qt::ControlModifier && inText) {
        // Ctrl+Shift+Tab arrives as Backtab or as Tab with Shift; either gives false, the previous
        // control.
        w.moveFocus(!(key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier)));
        return true;
    }
    if (key.key() == Qt::Key_Escape && mods == Qt::NoModifier && widget->window() != &w.window) {
        if (!w.sides.CloseOnEscape(widget->window())) return false;
        w.window.activateWindow();
        w.window.raise();
        return true;
    }
    // Asked before the main window test below, so the monitor itself decides by the receiver.
    if (mods == Qt::NoModifier && w.monitor.NavigationKey(widget, key)) return true;
    if (mods != Qt::ControlModifier || widget->window() != &w.window) return false;
    switch (key.key()) {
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
        return false;
    }
}

// Kept in the settings file at once, since the settings dialog reads the file again.
void KeyboardAccess::StepTextZoom(int direction) {
    const int zoom = SteppedTextZoom(iniFileData.textZoom, direction);
    // An unchanged size ends here, without a needless write of the file.
    if (zoom == iniFileData.textZoom) return;
    INI_FILE_DATA settings = iniFileData;
    settings.textZoom      = static_cast<std::int16_t>(zoom);
    SetSettings(settings);
    ApplyTextZoom(*w.controls.edit, *w.controls.editConsol, zoom);
    SaveSettings(w.directory); // a failure is reported by the save at the close
}

void KeyboardAccess::SayCaretLineAdvice() {
    ProgramEditor& edit    = *w.controls.edit;
    bool invalid           = false;
    const std::string text = EditorLineBytes(edit.textCursor().block().text(), &invalid);
    const QString said     = ToQString(SayLineAdvice(edit.CaretLine(), text, invalid));
    // cursorRect is in the viewport's coordinates, so the viewport must map it; the editor's own
    // origin may differ by its margins.
    QToolTip::showText(edit.viewport()->mapToGlobal(edit.cursorRect().bottomLeft()), said, edit.viewport());
    w.announce(said);
}

} // namespace quorvel
