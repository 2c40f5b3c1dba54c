// The console in place of the editor: one command per line after '>', run on the board by the session
// when Enter is pressed, its outcome written on the line it added and said; Up and Down recall the
// session's commands. The window makes the text area and hands it over. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "link/board_session.h"
#include "ui/console_history.h"

class QKeyEvent;
class QObject;
class QPlainTextEdit;

namespace quorvel {

// The console's four first lines, as it starts and as ">очистить" writes them.
const QStringList& ConsoleHeader(bool afterClear);

class ConsolePane {
  public:
    struct Wiring {
        BoardSession& session;
        // Says an outcome to assistive technology.
        std::function<void(const QString& text)> announce;
    };

    ConsolePane(QPlainTextEdit& edit, Wiring wiring);

    // Enter in the console, with any modifier: the console's, never a line break.
    bool IsEnter(const QObject* receiver, const QKeyEvent& key) const;
    // Up, Down and Escape on the '>' line the caret is on; true when taken.
    bool HistoryKey(const QObject* receiver, const QKeyEvent& key);
    // The last line to the session; dropped while a command runs (a nested transaction would break
    // the awaited reply).
    void RunLastLine();
    bool Running() const { return running; }
    const ConsoleHistory& History() const { return history; }

  private:
    void SetCommand(const QString& command); // the current '>' line
    void AddLine(const QString& line);
    void ReplaceLine(int index, const QString& line);
    void Done(const ConsoleOutcome& outcome);

    QPlainTextEdit& edit;
    Wiring w;
    ConsoleHistory history;
    bool running    = false; // a command waits for its answer
    int runningLine = -1;    // its ">>выполняю... " line
};

} // namespace quorvel
