/*
 * Runs a command line inside a plain text area: the last block is the command, what stands above
 * it is output. Enter is meant for RunLastLine, which hands that block to the session with two
 * callbacks: one adds the progress line, the other, Done, writes the outcome and offers a fresh
 * '>' line. While running is set, neither another command nor history recall is accepted, so Done
 * has to come before the console takes input again.
 */
#include "ui/console_pane.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "link/console_command.h"
#include "platform/cp1251.h"
#include "platform/main_thread.h"
#include "ui/qstring_utf8.h"

namespace quorvel {

// Both texts end in a lone '>', so the last block of the joined text is already a command line.
const QStringList& ConsoleHeader(bool afterClear) {
    static const QStringList initial{QStringLiteral("//---------- консоль управления  ----------"),
                                     QStringLiteral("//   введи команду и нажми Enter"), QStringLiteral("//"),
                                     QStringLiteral(">")};
    static const QStringList cleared{QStringLiteral("//---------- консоль управления ----------"),
                                     QStringLiteral("// введи команду и нажми Enter "), QStringLiteral("//"),
                                     QStringLiteral(">")};
    return afterClear ? cleared : initial;
}

ConsolePane::ConsolePane(QPlainTextEdit& consoleEdit, Wiring wiring)
    : edit(consoleEdit), w(std::move(wiring)) {
    edit.setPlainText(ConsoleHeader(false).join('\n'));
    edit.moveCursor(QTextCursor::End);
}

bool ConsolePane::IsEnter(const QObject* receiver, const QKeyEvent& key) const {
    return receiver == &edit && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

// Elsewhere in the console the keys move as usual, and nothing is recalled while a command runs.
bool ConsolePane::HistoryKey(const QObject* receiver, const QKeyEvent& key) {
    if (receiver != &edit || running) return false;
    // A numeric pad's arrows carry KeypadModifier, so it is masked out; Shift+Up and the like stay
    // with the editor.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (key.key() != Qt::Key_Up && key.key() != Qt::Key_Down && key.key() != Qt::Key_Escape) return false;
    const QTextBlock last = edit.document()->lastBlock();
    if (edit.textCursor().block() != last || !last.text().startsWith(QLatin1Char('>'))) return false;
    std::optional<QString> command;
    if (key.key() == Qt::Key_Up) {
        // With a, b in the history and >c being typed, Up gives b, then a; Down gives b, then c,
        // which Older kept as the draft.
        command = history.Older(last.text().mid(1));
        if (!command) return true; // at the oldest: the line stays
    } else if (key.key() == Qt::Key_Down) {
        command = history.Newer();
        if (!command) return true;
    } else {
        history.Restart();
        command = QString();
    }
    SetCommand(*command);
    return true;
}

void ConsolePane::SetCommand(const QString& command) {
    // The cursor starts at the block's beginning, so the selection covers the old line with its
    // '>', and insertText replaces it.
    QTextCursor cursor(edit.document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QLatin1Char('>') + command);
    edit.moveCursor(QTextCursor::End);
}

void ConsolePane::AddLine(const QString& line) {
    edit.appendPlainText(line);
    edit.moveCursor(QTextCursor::End);
}

void ConsolePane::ReplaceLine(int index, const QString& line) {
    QTextBlock block = edit.document()->findBlockByNumber(index);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(line);
}

// A command is one transaction, reported on the line ">>выполняю... " it adds and completed there when
// the board answered.
void ConsolePane::RunLastLine() {
    if (running || w.session.Busy()) return;
    const QTextBlock last = edit.document()->lastBlock();
    if (last.text().startsWith(QLatin1Char('>'))) history.Add(last.text().mid(1));
    const Cp1251Encoding line = Utf8ToCp1251(last.text().toStdString());
    // Set before the call: if the session finished inside it, setting the flag afterwards would
    // undo Done's reset and block the console.
    running                   = true;
    w.session.RunConsoleLine(
        line.bytes, line.invalid.has_value(),
        [this](std::string_view text) {
            AddLine(ToQString(text));
            // Block numbers count from 0: right after the four header lines, the progress line is
            // block 4 of 5.
            runningLine = edit.document()->blockCount() - 1;
        },
        [this](const ConsoleOutcome& outcome) { Done(outcome); });
}

void ConsolePane::Done(const ConsoleOutcome& outcome) {
    running = false;
    switch (outcome.action) {
    case ConsoleAction::Clear:
        edit.clear();
        ProcessMessages();
        edit.setPlainText(ConsoleHeader(true).join('\n'));
        ProcessMessages();
        edit.moveCursor(QTextCursor::End); // right after the final '>'
        // The new header brings its own '>', so the common ending below would add a second one.
        return;
    case ConsoleAction::Error:
        // Goes on a line of its own, since runningLine may still hold an earlier command's number.
        AddLine(QString::fromStdString(outcome.text));
        w.announce(QString::fromStdString(outcome.text));
        break;
    case ConsoleAction::Send:
        ReplaceLine(runningLine, QString::fromStdString(outcome.text));
        w.announce(ToQString(ConsoleResultText(outcome.result)));
        break;
    case ConsoleAction::Nothing:
        break;
    }
    AddLine(QStringLiteral(">"));
    ProcessMessages();
}

} // namespace quorvel
