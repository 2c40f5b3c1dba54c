// The console: one command per line after '>', run on the board at once when Enter is pressed.
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "link/console_command.h"
#include "platform/cp1251.h"
#include "platform/main_thread.h"
#include "ui/main_window.h"

namespace quorvel {
namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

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

// One transaction of the awaited-reply protocol, reported on the line ">>выполняю... " it adds.
void TMainForm::ConsoleTransaction(const ConsoleStep& step) {
    const QString running = Utf8(kConsoleRunningText);
    AddConsoleLine(running);
    ProcessMessages();
    const int line        = editConsol->document()->blockCount() - 1;
    const Outcome outcome = link.Transact(step.request, step.waits, step.word);
    ReplaceConsoleLine(line, running + Utf8(ConsoleResultText(JudgeConsoleOutcome(step.request, outcome))));
}

void TMainForm::editConsolKeyPress() {
    // A nested transaction would break the awaited-reply protocol: an Enter meanwhile is dropped.
    if (consoleBusy) return;
    consoleBusy = true;

    const QTextBlock last     = editConsol->document()->lastBlock();
    const Cp1251Encoding line = Utf8ToCp1251(last.text().toStdString());
    const ConsoleStep step    = ReadConsoleLine(line.bytes, line.invalid.has_value());

    switch (step.action) {
    case ConsoleAction::Clear:
        editConsol->clear();
        ProcessMessages();
        editConsol->setPlainText(ConsoleHeader(true).join('\n'));
        ProcessMessages();
        editConsol->moveCursor(QTextCursor::End); // right after the final '>'
        consoleBusy = false;
        CloseIfWanted();
        return;
    case ConsoleAction::Error:
        AddConsoleLine(QString::fromStdString(step.errorLine));
        break;
    case ConsoleAction::Send:
        ConsoleTransaction(step);
        break;
    case ConsoleAction::Nothing:
        break;
    }
    link.ResumePolling();
    AddConsoleLine(QStringLiteral(">"));
    ProcessMessages();
    consoleBusy = false;
    CloseIfWanted();
}

} // namespace quorvel
