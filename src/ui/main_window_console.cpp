// The console: one command per line after '>', run on the board at once when Enter is pressed.
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "language/compiler.h"
#include "platform/cp1251.h"
#include "platform/main_thread.h"
#include "ui/main_window.h"

namespace quorvel {
namespace {

constexpr std::string_view kClearWord = "\x3E\xEE\xF7\xE8\xF1\xF2\xE8\xF2\xFC"; // >очистить
constexpr std::string_view kResetWord = "\x3E\xF1\xE1\xF0\xEE\xF1";             // >сброс

const QString kRunning       = QStringLiteral(">>выполняю... ");
const QString kNoAnswer      = QStringLiteral(" ОШИБКА: плата не отвечает ! ");
const QString kRefused       = QStringLiteral(" ОШИБКА: команда отклонена!");
const QString kMemoryFailure = QStringLiteral(" ОШИБКА: сбой памяти Quorvel !");
const QString kOk            = QStringLiteral(" OK");

constexpr Waits kResetWaits{10, 50, 0, 50, 10};
constexpr Waits kEepromWaits{20, 50, 50, 100, 50}; // a 50 ms pause before the reply wait
constexpr Waits kDirectWaits{20, 50, 0, 20, 50};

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

// Up and Down recall the session's commands into the '>' line the caret is on; Escape empties it.
// Elsewhere in the console the keys move as usual, and nothing is recalled while a command runs.
bool TMainForm::ConsoleHistoryKey(QObject* receiver, const QKeyEvent* key) {
    if (receiver != editConsol || consoleBusy) return false;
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

// One transaction of the awaited-reply protocol, reported on the line ">>выполняю... " it adds.
void TMainForm::ConsoleTransaction(Request request, const Waits& waits, CommandWord word) {
    AddConsoleLine(kRunning);
    ProcessMessages();
    const int line        = editConsol->document()->blockCount() - 1;
    const Outcome outcome = link.Transact(request, waits, word);
    const bool eeprom     = request == Request::EepromWrite || request == Request::EepromErase;
    QString text          = kOk;
    if (!outcome.Answered())
        text = kNoAnswer;
    else if (eeprom && (outcome.status & frame::kStatusBoardError)) // other bits do not count here
        text = kMemoryFailure;
    else if (!eeprom && outcome.status != 0)
        text = kRefused;
    ReplaceConsoleLine(line, kRunning + text);
}

void TMainForm::editConsolKeyPress() {
    // A nested transaction would break the awaited-reply protocol: an Enter meanwhile is dropped.
    if (consoleBusy) return;
    consoleBusy = true;

    const QTextBlock last = editConsol->document()->lastBlock();
    if (last.text().startsWith(QLatin1Char('>'))) consoleHistory.Add(last.text().mid(1));
    const Cp1251Encoding line    = Utf8ToCp1251(last.text().toStdString());
    const std::string_view bytes = line.bytes;

    if (!line.invalid && bytes.substr(0, kClearWord.size()) == kClearWord) {
        editConsol->clear();
        ProcessMessages();
        editConsol->setPlainText(ConsoleHeader(true).join('\n'));
        ProcessMessages();
        editConsol->moveCursor(QTextCursor::End); // right after the final '>'
        consoleBusy = false;
        CloseIfWanted();
        return;
    }

    if (line.invalid) {
        AddConsoleLine(">>" + QString::fromUtf8(kInvalidCharacterText.data(),
                                                static_cast<int>(kInvalidCharacterText.size())));
    } else if (bytes.substr(0, kResetWord.size()) == kResetWord) {
        ConsoleTransaction(Request::BoardReset, kResetWaits);
    } else {
        CompiledCommand compiled;
        CompileConsoleLine(bytes, compiled);
        if (compiled.error != ceNone && compiled.error != ceNoCommand) {
            const std::string_view text = ConsoleErrorText(compiled.error);
            AddConsoleLine(">>" + QString::fromUtf8(text.data(), static_cast<int>(text.size())));
        } else if (compiled.error == ceNone && compiled.kind == ckService) {
            ConsoleTransaction(compiled.command == op::kEepromWrite ? Request::EepromWrite
                                                                    : Request::EepromErase,
                               kEepromWaits);
        } else if (compiled.error == ceNone && compiled.kind == ckPlain && compiled.command != 0) {
            ConsoleTransaction(Request::DirectCommand, kDirectWaits, compiled.command);
        }
    }
    link.ResumePolling();
    AddConsoleLine(QStringLiteral(">"));
    ProcessMessages();
    consoleBusy = false;
    CloseIfWanted();
}

} // namespace quorvel
