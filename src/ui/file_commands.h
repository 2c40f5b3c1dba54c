// The program's files: New, Open, the examples, Save and Print, the question before unsaved work
// goes, the window's title that names the file, and the offer of the work a recovery file kept. The
// files' form, their reading and their bytes are document/program_file.h's, the bookkeeping the
// document's; here are the dialogs and the messages. The commands are the editor's: in the console
// they do nothing, as their buttons do not. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "document/examples.h"
#include "document/program_document.h"
#include "ui/program_environment.h"

class QPrinter;
class QToolButton;
class QWidget;

namespace quorvel {

class ProgramEditor;

// Prints a program in a monospace font with line numbers, under a header line with the file's name,
// the date and "page n of m". False when the printer cannot be started.
bool PrintProgram(QPrinter& printer, const QStringList& lines, const QString& name);

class FileCommands {
  public:
    struct Wiring {
        QWidget& window; // its title names the program
        ProgramEditor& editor;
        ProgramDocument& document;
        const ProgramEnvironment& environment;
        QToolButton& save;     // on while there is something to save
        QToolButton& print;    // on once the text has a file
        QToolButton& examples; // the examples' menu opens under it
        std::function<bool()> consoleMode;
        std::function<void(const QString& text)> note; // a blue line in the message field
        std::function<void()> clearMessage;
    };

    explicit FileCommands(Wiring wiring) : w(std::move(wiring)) {}

    void New();
    void Open();
    void Examples(); // the menu; the chosen one opens as new, unsaved work
    // A text as new work that is nothing to lose until it is edited (an example, a task's starter):
    // after the question New asks; Save asks for a file. False when the user kept the old text.
    bool OpenAsNewWork(const QString& text, const std::string& title);
    void Save();
    void Print();
    // Before the text is replaced or the window closes: true when it may go (nothing unsaved, saved
    // now, or given up by the user); false leaves everything as it was.
    bool MayDiscardText();
    bool HasUnsavedChanges() const; // the editor's text differs from the one last opened, saved or made new
    // The file's name, and a mark while it has unsaved changes; Save's state.
    void UpdateTitle();
    // Once, after the start; closing: the window began to close while the question was open.
    void OfferRecovery(const std::function<bool()>& closing);
    bool ChoosingExample() const { return choosingExample; } // its menu has the keys

  private:
    bool SaveProgram(); // false when cancelled or failed
    void OpenExample(const ExampleProgram& example);
    void AcceptTextAsSaved(); // after New, Open, Save: the text settles before the document takes it

    Wiring w;
    bool choosingExample = false;
};

} // namespace quorvel
