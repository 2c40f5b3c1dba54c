// The main window's controls in its designed layout: the tool bar, the editor and the console in one
// place with the step bar's room under the editor, the line counter and the message field under both,
// and their names for a screen reader. The window wires them; here they are only made and placed.
// Main thread only.
#pragma once

#include <QRect>
#include <functional>
#include <string_view>

#include "ui/program_editor.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class QWidget;

namespace quorvel {

class ProgramEditor;

struct MainControls {
    QToolButton *btNew, *btLoadFromFile, *btExamples, *btSaveToFile, *btPrintFile, *btParam, *btHelp, *btTask,
        *btCheck, *btRun, *btSend;
    QToolButton* btShare;              // slim, between the run and the upload: a link to the page, copied
    QToolButton* btTimeline = nullptr; // the timeline's own, placed between Print and the settings
    ProgramEditor* edit;
    QPlainTextEdit* editConsol;
    QLabel *stNumLine, *stError;
    QFrame* PanelFreeResult; // the editor's and the console's place
    QFrame* Panel3;          // the counter and the message field

    // Makes them on window; a tool button's click runs the command its table entry names ("new",
    // "open", "examples", "save", "print", "settings", "help", "openTask", "check", "run", "share", "upload").
    void BuildControls(QWidget& window, const std::function<void(std::string_view command)>& clicked);
    // Tab reaches the tool buttons, a click leaves the focus where it was; the text areas and the
    // fields are named. Once btTimeline is there.
    void NameForReaders();
    // Shows the tool buttons whose command shown() allows and hides the others.
    void ShowToolButtons(const std::function<bool(std::string_view command)>& shown);
    // "стр.= 3 /  12" of the text area that shows.
    void ShowLineCounter();

    static QRect StepBarPlace(); // in PanelFreeResult, under the editor
};

} // namespace quorvel
