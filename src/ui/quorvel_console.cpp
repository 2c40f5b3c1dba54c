// The console: one command per line after '>', run on the board at once when Enter is pressed.
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "language/compiler.h"
#include "platform/cp1251.h"
#include "platform/main_thread.h"
#include "ui/quorvel_main.h"

namespace quorvel {
namespace {

// Both words are CP1251 bytes because the typed line is converted before it is compared. They
// start with the prompt's '>', so a line that has lost it does not match.
constexpr std::string_view kClearWord = "\x3E\xEE\xF7\xE8\xF1\xF2\xE8\xF2\xFC"; // >очистить
constexpr std::string_view kResetWord = "\x3E\xF1\xE1\xF0\xEE\xF1";             // >сброс

const QString kRunning       = QStringLiteral(">>выполняю... ");
const QString kNoAnswer      = QStringLiteral(" ОШИБКА: плата не отвечает ! ");
const QString kRefused       = QStringLiteral(" ОШИБКА: команда отклонена!");
const QString kMemoryFailure = QStringLiteral(" ОШИБКА: сбой памяти Quorvel !");
const QString kOk            = QStringLiteral(" OK");

} // namespace

// Limits for the two stages of a transaction: the link taking the request, then the reply
// arriving. It stands outside the unnamed namespaces because quorvel_main.h declares it for
// ConsoleTransaction.
struct Waits {
    int flagRounds, flagStepMs;
    int replyRounds, replyStepMs;
};

namespace {

// Rounds times step gives the longest nominal wait: reset has 500 ms for each stage, EEPROM work 1
// s and then 5 s, a direct command 1 s and 1 s.
constexpr Waits kResetWaits{10, 50, 50, 10};
constexpr Waits kEepromWaits{20, 50, 100, 50};
constexpr Waits kDirectWaits{20, 50, 20, 50};

} // namespace

// The two texts differ only in spacing. The last item is the prompt, so a command is typed right
// after it.
const QStringList& ConsoleHeader(bool afterClear) {
    static const QStringList initial{QStringLiteral("//---------- консоль управления  ----------"),
                                     QStringLiteral("//   введи команду и нажми Enter"), QStringLiteral("//"),
                                     QStringLiteral(">")};
    static const QStringList cleared{QStringLiteral("//---------- консоль управления ----------"),
                                     QStringLiteral("// введи команду и нажми Enter "), QStringLiteral("//"),
                                     QStringLiteral(">")};
    return afterClear ? cleared : initial;
}

// Key_Enter is the key of the numeric keypad.
bool TMainForm::IsConsoleEnter(QObject* receiver, const QKeyEvent* key) const {
    return receiver == editConsol && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}

void TMainForm::AddConsoleLine(const QString& line) {
    editConsol->appendPlainText(line);
    editConsol->moveCursor(QTextCursor::End);
}

// An index past the end gives an invalid block, and nothing is written. The selection stops before
// the block's end mark, so the number of lines stays the same.
void TMainForm::ReplaceConsoleLine(int index, const QString& line) {
    QTextBlock block = editConsol->document()->findBlockByNumber(index);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(line);
}

// One transaction of the awaited-reply protocol; returns the outcome written after ">>выполняю... ".
QString TMainForm::ConsoleTransaction(bool& flag, const Waits& waits, bool eeprom) {
    AddConsoleLine(kRunning);
    ProcessMessages();
    // Block numbers start at zero, so this is the line just appended, which later receives the
    // outcome.
    const int line       = editConsol->document()->blockCount() - 1;
    // Raising the flag is the request itself. It falls while PumpingWait keeps the link running.
    flag                 = true;
    const int flagRounds = PumpingWait(waits.flagRounds, waits.flagStepMs, [&flag] { return !flag; });
    if (eeprom) {
        SleepMs(50);
        ProcessMessages();
    }
    const int replyRounds = PumpingWait(waits.replyRounds, waits.replyStepMs,
                                        [this] { return link.lastReplyCode == link.awaitedReplyCode; });
    QString outcome       = kOk;
    // A wait that returns its full round count has timed out: with kResetWaits, 10 flag rounds
    // mean no answer, 3 do not. This is tested first because the status has a meaning only once a
    // reply has come. EEPROM work fails just on the board error bit, while a plain command is
    // refused on any non-zero status.
    if (flagRounds == waits.flagRounds || replyRounds == waits.replyRounds)
        outcome = kNoAnswer;
    else if (eeprom && (link.lastReplyStatus & frame::kStatusBoardError))
        outcome = kMemoryFailure;
    else if (!eeprom && link.lastReplyStatus != 0)
        outcome = kRefused;
    ReplaceConsoleLine(line, kRunning + outcome);
    return outcome;
}

// Takes the last line of the console as the command, wherever the cursor stands. The clear and
// reset words are matched before the compiler sees the line.
void TMainForm::editConsolKeyPress() {
    // A nested transaction would break the awaited-reply protocol: an Enter meanwhile is dropped.
    if (consoleBusy) return;
    // Both ways out below must lower this again, or later Enters would be ignored.
    consoleBusy = true;

    const QTextBlock last        = editConsol->document()->lastBlock();
    const Cp1251Encoding line    = Utf8ToCp1251(last.text().toStdString());
    const std::string_view bytes = line.bytes;

    // Just the beginning is compared, so text after the word is ignored; a shorter line simply
    // does not match.
    if (!line.invalid && bytes.substr(0, kClearWord.size()) == kClearWord) {
        editConsol->clear();
        ProcessMessages();
        editConsol->setPlainText(ConsoleHeader(true).join('\n'));
        ProcessMessages();
        editConsol->moveCursor(QTextCursor::End); // right after the final '>'
        // The new header already ends with a prompt and no transaction was run, so the common
        // ending is skipped.
        consoleBusy = false;
        return;
    }

    if (line.invalid) {
        AddConsoleLine(">>" + QString::fromUtf8(kInvalidCharacterText.data(),
                                                static_cast<int>(kInvalidCharacterText.size())));
    } else if (bytes.substr(0, kResetWord.size()) == kResetWord) {
        ConsoleTransaction(link.boardResetPending, kResetWaits, false);
    } else {
        CompiledCommand compiled;
        CompileConsoleLine(bytes, compiled);
        // A line without a command is no error: it gets no message, just a new prompt.
        if (compiled.error != ceNone && compiled.error != ceNoCommand) {
            const std::string_view text = ConsoleErrorText(compiled.error);
            AddConsoleLine(">>" + QString::fromUtf8(text.data(), static_cast<int>(text.size())));
        } else if (compiled.error == ceNone && compiled.kind == ckService) {
            // The reference lets ConsoleTransaction raise and watch the link's own flag. Any
            // service command other than the EEPROM write takes the erase flag.
            bool& flag =
                compiled.command == op::kEepromWrite ? link.eepromWritePending : link.eepromErasePending;
            ConsoleTransaction(flag, kEepromWaits, true);
        } else if (compiled.error == ceNone && compiled.kind == ckPlain && compiled.command != 0) {
            // The payload is stored before the flag goes up, so it is ready when the link takes
            // the request.
            link.directCommand = DirectCommandPayload(compiled.command);
            ConsoleTransaction(link.directCommandPending, kDirectWaits, false);
        }
    }
    link.awaitedReplyCode = 0; // status polling resumes
    AddConsoleLine(QStringLiteral(">"));
    ProcessMessages();
    // Lowered after the last pump, so an Enter delivered during it is still dropped.
    consoleBusy = false;
}

} // namespace quorvel
