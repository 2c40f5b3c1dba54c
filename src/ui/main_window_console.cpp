// The console: one command per line after '>', run on the board at once when Enter is pressed.
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "link/console_command.h"
#include "platform/cp1251.h"
#include "platform/main_thread.h"
#include "ui/main_window.h"
#include "ui/qstring_utf8.h"

namespace quorvel {
const QStringList& ConsoleHeader(bool afterClear) {
    static const QStringList initial{QStringLiteral("//---------- консоль управления  ----------"),
                                     QStringLiteral("//   введи команду и нажми Enter"), QStringLiteral("//"),
                                     QStringLiteral(">")};
    static const QStringList cleared{QStringLiteral("//---------- консоль управления ----------"),
                                     QStringLiteral("// введи команду и нажми Enter "), QStringLiteral("//"),
                                     QStringLiteral(">")};
    return afterClear ? cleared : initial;
}

bool TMainForm::IsConsoleEnter(QObject* receiver, const QKeyEvent* key) const {
    return receiver == editConsol && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}

// Up and Down recall the session's commands into the '>' line the caret is on; Escape empties it.
// Elsewhere in the console the keys move as usual, and nothing is recalled while a command runs.
bool TMainForm::ConsoleHistoryKey(QObject* receiver, const QKeyEvent* key) {
    if (receiver != editConsol || consoleRunning) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down && key->key() != Qt::Key_Escape) return false;
    const QTextBlock last = editConsol->document()->lastBlock();
    if (editConsol->textCursor().block() != last || !last.text().startsWith(QLatin1Char('>'))) return false;
    std::optional<QString> command;
    if (key->key() == Qt::Key_Up) {
        command = consoleHistory.Older(last.text().mid(1));
        if (!command) return true; // at the oldest: the line stays
    } else if (key->key() == Qt::Key_Down) {
        command = consoleHistory.Newer();
        if (!command) return true;
    } else {
        consoleHistory.Restart();
        command = QString();
    }
    SetConsoleCommand(*command);
    return true;
}

void TMainForm::SetConsoleCommand(const QString& command) {
    QTextCursor cursor(editConsol->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QLatin1Char('>') + command);
    editConsol->moveCursor(QTextCursor::End);
}

void TMainForm::AddConsoleLine(const QString& line) {
    editConsol->appendPlainText(line);
    editConsol->moveCursor(QTextCursor::End);
}

void TMainForm::ReplaceConsoleLine(int index, const QString& line) {
    QTextBlock block = editConsol->document()->findBlockByNumber(index);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(line);
}

// The line after '>' goes to the session: a command is one transaction, reported on the line
// ">>выполняю... " it adds and completed there when the board answered.
void TMainForm::editConsolKeyPress() {
    // A nested transaction would break the awaited-reply protocol: an Enter meanwhile is dropped.
    if (consoleRunning || session.Busy()) return;
    const QTextBlock last = editConsol->document()->lastBlock();
    if (last.text().startsWith(QLatin1Char('>'))) consoleHistory.Add(last.text().mid(1));
    const Cp1251Encoding line = Utf8ToCp1251(last.text().toStdString());
    consoleRunning            = true;
    session.RunConsoleLine(
        line.bytes, line.invalid.has_value(),
        [this](std::string_view running) {
            AddConsoleLine(ToQString(running));
            consoleRunningLine = editConsol->document()->blockCount() - 1;
        },
        [this](const ConsoleOutcome& outcome) { ConsoleDone(outcome); });
}

void TMainForm::ConsoleDone(const ConsoleOutcome& outcome) {
    consoleRunning = false;
    switch (outcome.action) {
    case ConsoleAction::Clear:
        editConsol->clear();
        ProcessMessages();
        editConsol->setPlainText(ConsoleHeader(true).join('\n'));
        ProcessMessages();
        editConsol->moveCursor(QTextCursor::End); // right after the final '>'
        return;
    case ConsoleAction::Error:
        AddConsoleLine(QString::fromStdString(outcome.text));
        Announce(QString::fromStdString(outcome.text));
        break;
    case ConsoleAction::Send:
        ReplaceConsoleLine(consoleRunningLine, QString::fromStdString(outcome.text));
        Announce(ToQString(ConsoleResultText(outcome.result)));
        break;
    case ConsoleAction::Nothing:
        break;
    }
    AddConsoleLine(QStringLiteral(">"));
    ProcessMessages();
}

} // namespace quorvel
