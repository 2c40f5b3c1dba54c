// Upload and console against a board on a pseudo-terminal, with its fault injection and trace.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include "platform/cp1251.h"
#include "ui/main_window.h"
#include "ui/upload_dialog.h"
#include "ui/style.h"
#include "ui_harness.h"

namespace quorvel::test {
namespace {

// Drives the real main window against an emulated board over a pseudo-terminal and checks both
// sides of each exchange: what the user sees, and which frames the board got. A test takes the
// length of the board's trace, acts through keys or buttons, lets the event loop settle, and then
// compares the requests recorded past that mark. The fixtures build on each other: the base one
// waits for the link, and the console one also switches the window over and puts its text in a
// known state. Faults set on the emulator last until they are replaced, so tests that go on
// afterwards clear them and wait for the link again.
const QString kSeparator(49, '-');

class Board : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Uploads and commands need a live link, so no test body starts before the polls have
        // brought it up. A fatal failure in SetUp makes gtest skip the body.
        ASSERT_TRUE(PumpUntil([&] { return form->Link().LinkUp(); }, 3000));
    }

    // The program in the editor, checked as F5 checks it.
    void Checked(const QStringList& program) {
        // Setting the text alone is not enough: an upload is refused until a check has passed, as
        // RefusedBeforeTheDialog shows. The status text is compared so that a program with an
        // error shows up here and not as a puzzling upload failure.
        form->edit->setPlainText(program.join('\n'));
        Check(form);
        ASSERT_EQ(form->stError->text(), "  >>> без ошибок");
    }
    std::vector<TraceEntry> Since(std::size_t n) const {
        // One copy of the trace is taken, so both iterators below belong to the same vector even
        // if the board adds entries meanwhile. The start is clamped to the size: a mark at or past
        // the end gives an empty list.
        const std::vector<TraceEntry> all = board->trace.Entries();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end()};
    }
    std::vector<int> RequestsSince(std::size_t n, bool withPolls = false) const {
        std::vector<int> codes;
        // "Received" is from the board's side, so these are the window's requests and not the
        // replies. Status polls come by the clock, and their number varies from run to run; they
        // are dropped unless asked for, so that the rest can be compared as an exact sequence.
        for (const TraceEntry& e : Since(n))
            if (e.received && (withPolls || e.Code() != rqStatus)) codes.push_back(e.Code());
        return codes;
    }
};

// ---------------------------------------------------------------------------------------------------
// Upload

using Upload = Board;

TEST_F(Upload, LoadsTheImageWithTheSixMemoLines) {
    Checked({"метка_1:", "порт_1 = вкл", "пауза+", "переход метка_1"});
    // The mark is taken after the check and right before the upload, so that only the upload's own
    // traffic is looked at.
    const std::size_t n = board->trace.Entries().size();
    Send(form);
    EXPECT_EQ(form->LastUploadMemo(), (QStringList{">>> Запрос статуса ", "<<< OK ", kSeparator,
                                                 ">>> Загрузка программы в плату", "<<< Программа загружена",
                                                 kSeparator}));
    EXPECT_EQ(form->stError->text(), "загрузка программы...ОК");
    EXPECT_EQ(Foreground(form->stError), colour::clGreen);
    EXPECT_EQ(board->emulator.Program(), (std::vector<CommandWord>{0x21FF, 0x4101, 0xE000}));

    // 18, then 36 with exactly the image and its checksum; no polls while a reply is awaited.
    const std::vector<TraceEntry> entries = Since(n);
    std::vector<int> received;
    std::vector<std::uint8_t> upload;
    // A small state machine over the trace: the flag goes up when the board gets rqLinkQuery and
    // comes down only when the board's answer to rqUpload leaves. It stays up across the answer to
    // rqLinkQuery, so a poll slipped in between the two steps counts as well.
    bool awaiting = false, polledWhileAwaiting = false;
    for (const TraceEntry& e : entries) {
        if (!e.received) {
            if (e.Code() == rqUpload) awaiting = false; // the last awaited reply has gone out
            continue;
        }
        if (e.Code() == rqLinkQuery) awaiting = true;
        if (e.Code() == rqUpload) upload = e.bytes;
        if (e.Code() == rqStatus && awaiting) polledWhileAwaiting = true;
        if (e.Code() != rqStatus) received.push_back(e.Code());
    }
    EXPECT_EQ(received, (std::vector<int>{rqLinkQuery, rqUpload}));
    RequestSlot expected;
    // The three program words as bytes, low byte first: 0x21FF goes as FF 21, 0x4101 as 01 41,
    // 0xE000 as 00 E0, six bytes in all.
    const std::uint8_t payload[] = {0xFF, 0x21, 0x01, 0x41, 0x00, 0xE0};
    BuildRequestFrame(expected, 0x61, rqUpload, 0, payload, 6);
    // Only the first requestLength bytes of the buffer belong to the frame; the recorded upload
    // must match them byte for byte, header and checksum included.
    EXPECT_EQ(upload, std::vector<std::uint8_t>(expected.requestBuffer.begin(),
                                                expected.requestBuffer.begin() + expected.requestLength));
    EXPECT_FALSE(polledWhileAwaiting);
    // back() needs at least one request past the mark, which the upload itself has put there.
    ASSERT_TRUE(PumpUntil([&] { return RequestsSince(n, true).back() == rqStatus; }, 1000)); // polls again
}

TEST_F(Upload, WhileRunningTheBoardGoesBackFirst) {
    Checked({"пауза"});
    form->pnControl->btPlay->click();
    // Gives the start request time to reach the board before the mark is taken; otherwise rqStart
    // could appear in the list compared below.
    PumpFor(300);
    const std::size_t n = board->trace.Entries().size();
    QTest::keyClick(form->edit, Qt::Key_F8);
    Settle(form);
    // rqBack must come ahead of the link query: the running program is taken back before the new
    // image is sent.
    EXPECT_EQ(RequestsSince(n), (std::vector<int>{rqBack, rqLinkQuery, rqUpload}));
    EXPECT_EQ(form->stError->text(), "загрузка программы...ОК");
    EXPECT_TRUE(form->pnControl->btBack->isChecked());
}

TEST_F(Upload, FailuresReadAsTheBoardMisbehaves) {
    const struct {
        const char* what;
        BoardFaults faults;
        QStringList memo;
        std::vector<int> sent;
        // A lower bound only, so a slow machine cannot break the test. The rows add up to 3000,
        // 6900 and 3900 ms; the refused image takes 3000 less than the ignored one because its
        // reply does arrive and no time-out is waited out.
        qint64 atLeastMs; // the dialog's own waits and reading pauses
    } rows[] = {
        {"ignores 18", {.ignore = {rqLinkQuery}},
         {">>> Запрос статуса ", "<<< ОШИБКА: плата не отвечает ! ", kSeparator}, {rqLinkQuery}, 500 + 500 + 2000},
        {"ignores 36", {.ignore = {rqUpload}},
         {">>> Запрос статуса ", "<<< OK ", kSeparator, ">>> Загрузка программы в плату",
          "<<< ОШИБКА: плата не отвечает ! ", kSeparator},
         {rqLinkQuery, rqUpload}, 500 + 100 + 3000 + 300 + 3000},
        {"memory failure", {.status = {{rqUpload, 0x10}}},
         {">>> Запрос статуса ", "<<< OK ", kSeparator, ">>> Загрузка программы в плату",
          "ОШИБКА: сбой памяти Quorvel !", kSeparator},
         {rqLinkQuery, rqUpload}, 500 + 100 + 300 + 3000},
    };
    // One check serves all the rows: a failed upload leaves the program checked, so the next Send
    // is not refused.
    Checked({"пауза"});
    for (const auto& row : rows) {
        board->emulator.SetFaults(row.faults);
        const std::size_t n = board->trace.Entries().size();
        QElapsedTimer clock;
        clock.start();
        Send(form);
        EXPECT_GE(clock.elapsed(), row.atLeastMs) << row.what;
        EXPECT_EQ(form->LastUploadMemo(), row.memo) << row.what;
        EXPECT_EQ(form->stError->text(), "загрузка программы...ОШИБКА") << row.what;
        EXPECT_EQ(Foreground(form->stError), colour::kErrorText) << row.what;
        EXPECT_EQ(RequestsSince(n), row.sent) << row.what;
        // After a failure no reply may still be marked as awaited.
        EXPECT_EQ(form->Link().AwaitedReplyCode(), 0) << row.what;
        board->emulator.SetFaults({});
        // Dropped requests can bring the link down, and Send without a link is refused before the
        // dialog opens, so the next row waits for it.
        ASSERT_TRUE(PumpUntil([&] { return form->Link().LinkUp(); }, 3000));
    }
}

TEST_F(Upload, TheMemoIsAWhiteTextBox) {
    // The dialog is only built, with no upload run, so the colours must hold from construction on.
    TFormLink dialog(form);
    EXPECT_EQ(Background(dialog.Memo()), colour::clWhite);
    EXPECT_EQ(Foreground(dialog.Memo()), colour::clBlack);
}

TEST_F(Upload, RefusedBeforeTheDialog) {
    std::size_t n = board->trace.Entries().size();
    // Nothing has been checked yet, so this is refused for the program's sake. Shift does not stop
    // F8 from acting.
    QTest::keyClick(form->edit, Qt::Key_F8, Qt::ShiftModifier);
    Settle(form);
    EXPECT_EQ(dialogs.messages, std::vector<QString>{"Проверь программу и повтори загрузку!"});
    EXPECT_EQ(dialogs.beeps, std::vector<BeepKind>{BeepKind::Error});

    // The program is checked while the board still answers, which leaves the lost link as the only
    // ground for the second refusal.
    Checked({"пауза"});
    board->emulator.SetFaults({.silent = true});
    ASSERT_TRUE(PumpUntil([&] { return !form->Link().LinkUp(); }, 4000));
    // The recorded messages and beeps add up, so the first refusal has to go before the second is
    // compared.
    dialogs.Clear();
    n = board->trace.Entries().size();
    Send(form);
    EXPECT_EQ(dialogs.messages, std::vector<QString>{"Проверь связь с платой и повтори загрузку!"});
    EXPECT_EQ(dialogs.beeps, std::vector<BeepKind>{BeepKind::Error});
    EXPECT_EQ(RequestsSince(n), std::vector<int>{});

    // In the console nothing happens at all.
    dialogs.Clear();
    QTest::keyClick(form->edit, Qt::Key_F10);
    Send(form);
    EXPECT_TRUE(dialogs.messages.empty());
}

// ---------------------------------------------------------------------------------------------------
// Run: the check, the upload and Старт in one step, by its key in the editor or its tool button

using RunKey = Board;

TEST_F(RunKey, TheKeyInTheEditorChecksUploadsAndStarts) {
    const QString program = QStringLiteral("метка_1:\nпорт_1 = вкл\nпауза+\nпереход метка_1");
    form->edit->setPlainText(program);
    form->edit->setFocus();
    const std::size_t n = board->trace.Entries().size();
    QTest::keyClick(form->edit, Qt::Key_Return, Qt::ControlModifier);
    Settle(form);
    // Ctrl+Enter is typed into the editor itself, so the text is compared to prove that the key
    // was taken as a command and no line break was inserted.
    EXPECT_EQ(form->edit->toPlainText(), program) << "the key broke a line";
    EXPECT_EQ(RequestsSince(n), (std::vector<int>{rqLinkQuery, rqUpload, rqStart}));
    EXPECT_EQ(form->LastUploadMemo().size(), 6) << "the upload's dialog, as F8 shows it";
    EXPECT_EQ(form->stError->text(), "запуск программы...ОК");
    EXPECT_EQ(Foreground(form->stError), colour::clGreen);
    EXPECT_TRUE(form->pnControl->btPlay->isChecked());
    EXPECT_EQ(board->emulator.Program(), (std::vector<CommandWord>{0x21FF, 0x4101, 0xE000}));
    // The button shows the window's view; this asks the emulator whether its program is really
    // running. The state is a set of bits, hence the mask.
    ASSERT_TRUE(PumpUntil([&] { return board->emulator.State().runState & BoardStatus::kRunning; }, 1000));

    // Again while it runs: the board goes back first, as for F8, and starts anew.
    const std::size_t again = board->trace.Entries().size();
    // The Enter of the number pad arrives as Key_Enter with the keypad modifier, and must work
    // like Return.
    QTest::keyClick(form->edit, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    Settle(form);
    EXPECT_EQ(RequestsSince(again), (std::vector<int>{rqBack, rqLinkQuery, rqUpload, rqStart}));
}

// Each step's failure as its own key shows it, and nothing after it: the check's message and its line,
// F8's refusal, F8's failed upload.
TEST_F(RunKey, TheButtonStopsAtTheFirstStepThatFails) {
    // The steps fail in turn: the check finds an error; the check passes but leaves nothing to
    // upload; the board rejects the image. An empty message marks the first case, which is judged
    // by colour and caret instead of by wording. No row may send rqStart.
    const struct {
        const char* what;
        QString program;
        BoardFaults faults;
        QString message;
        std::vector<QString> boxes;
        std::vector<int> sent;
    } rows[] = {
        {"an error in line 2", QStringLiteral("порт_1 = вкл\nпорт_9 = вкл"), {}, QString(), {}, {}},
        {"comments alone", QStringLiteral("// ничего"), {}, QStringLiteral("  >>> без ошибок"),
         {QStringLiteral("Проверь программу и повтори загрузку!")}, {}},
        {"the image refused", QStringLiteral("пауза"), {.status = {{rqUpload, 0x10}}},
         QStringLiteral("загрузка программы...ОШИБКА"), {}, {rqLinkQuery, rqUpload}},
    };
    for (const auto& row : rows) {
        form->edit->setPlainText(row.program);
        board->emulator.SetFaults(row.faults);
        dialogs.Clear();
        const std::size_t n = board->trace.Entries().size();
        form->btRun->click();
        Settle(form);
        if (row.message.isEmpty()) {
            // As F5 shows it: the message in the error colour, the caret on the line it names.
            EXPECT_EQ(Foreground(form->stError), colour::kErrorText) << row.what;
            EXPECT_EQ(form->edit->textCursor().blockNumber() + 1, 2) << row.what;
        } else {
            EXPECT_EQ(form->stError->text(), row.message) << row.what;
        }
        EXPECT_EQ(dialogs.messages, row.boxes) << row.what;
        EXPECT_EQ(RequestsSince(n), row.sent) << row.what;
        EXPECT_FALSE(form->pnControl->btPlay->isChecked()) << row.what;
        board->emulator.SetFaults({});
        ASSERT_TRUE(PumpUntil([&] { return form->Link().LinkUp(); }, 3000));
    }
}

// ---------------------------------------------------------------------------------------------------
// Console

class Console : public Board {
protected:
    void SetUp() override {
        Board::SetUp();
        QTest::keyClick(form->edit, Qt::Key_F10);
        ASSERT_TRUE(form->ConsoleMode());
        // The switch's rqBack goes out first; a direct command would otherwise overtake it.
        ASSERT_TRUE(PumpUntil([&] { return !form->Link().Pending(Request::RunControl); }, 2000));
        PumpFor(100);
        // A lone prompt and a placeholder status give each test the same start, and any later
        // change of the status text stands out.
        form->editConsol->setPlainText(">");
        form->stError->setText("...");
    }
    // Types the command after the last prompt and presses Enter; returns the lines written after it.
    QStringList Enter(const QString& command, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Blocks count from zero, so before - 1 is the line being typed on, and the result starts
        // with that line. From a lone ">" the count is 1 and reading starts at block 0: the typed
        // line, the outcome and the new prompt make three lines. The command must be a single line
        // for this to hold.
        const int before = form->editConsol->document()->blockCount();
        form->editConsol->moveCursor(QTextCursor::End);
        form->editConsol->insertPlainText(command);
        QTest::keyClick(form->editConsol, Qt::Key_Return, modifiers);
        Settle(form);
        QStringList lines;
        for (QTextBlock b = form->editConsol->document()->findBlockByNumber(before - 1); b.isValid(); b = b.next())
            lines << b.text();
        return lines;
    }
};

TEST_F(Console, DirectCommandsAndTheBoardFollows) {
    EXPECT_EQ(Enter("порт_1 = вкл"), (QStringList{">порт_1 = вкл", ">>выполняю...  OK", ">"}));
    // The monitor is filled from the status polls and not from the command's reply, so it follows
    // a little later and has to be waited for. All eight lines on read as 11111111, or 255.
    ASSERT_TRUE(PumpUntil([&] { return form->pnControl->stP[0]->text() == "11111111"; }, 1000));
    EXPECT_EQ(form->pnControl->stPd[0]->text(), "255");
    EXPECT_EQ(Enter("А=А+7", Qt::ShiftModifier), (QStringList{">А=А+7", ">>выполняю...  OK", ">"}));
    // The variable keeps its value between commands: 7 here, then 8 after the next one.
    EXPECT_EQ(board->emulator.State().a, 7);
    // Ctrl+Enter is the editor's run key; in the console it stays an Enter.
    EXPECT_EQ(Enter("А=А+1", Qt::ControlModifier), (QStringList{">А=А+1", ">>выполняю...  OK", ">"}));
    EXPECT_EQ(board->emulator.State().a, 8);

    board->emulator.SetFaults({.status = {{rqDirect, 0x01}}});
    EXPECT_EQ(Enter("реле_1 = вкл"), (QStringList{">реле_1 = вкл", ">>выполняю...  ОШИБКА: команда отклонена!", ">"}));
    board->emulator.SetFaults({.silent = true});
    EXPECT_EQ(Enter("реле_1 = вкл"),
              (QStringList{">реле_1 = вкл", ">>выполняю...  ОШИБКА: плата не отвечает ! ", ">"}));
    EXPECT_EQ(form->Link().AwaitedReplyCode(), 0);
}

// A command typed while the chosen port does not open gives up before it is taken; once a working port
// is chosen it still reaches the board, and the polls go on after it.
TEST_F(Console, ACommandOnAPortThatDidNotOpenGoesOutLaterAndThePollsGoOn) {
    OpenPort(form, "/nonexistent/ttyUSB7");
    EXPECT_EQ(Enter("порт_1 = вкл"),
              (QStringList{">порт_1 = вкл", ">>выполняю...  ОШИБКА: плата не отвечает ! ", ">"}));
    // Taken after the command has given up and before a working port is opened, so the late
    // command falls inside the counted range.
    const std::size_t n = board->trace.Entries().size();
    OpenPort(form, board->DevicePath());
    // Ten requests, polls included, leave room for a second copy of the command to show up before
    // the count below insists on exactly one.
    ASSERT_TRUE(PumpUntil([&] { return RequestsSince(n, true).size() >= 10; }, 3000));
    const std::vector<int> codes = RequestsSince(n, true);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), rqDirect), 1);
    EXPECT_EQ(codes.back(), rqStatus);
    ASSERT_TRUE(PumpUntil([&] { return form->pnControl->stP[0]->text() == "11111111"; }, 1000));
    EXPECT_EQ(form->Link().AwaitedReplyCode(), 0);
    EXPECT_EQ(Enter("порт_1 = выкл"), (QStringList{">порт_1 = выкл", ">>выполняю...  OK", ">"}));
}

// A stop that comes while a command waits for the board ends the command as a time-out would (its
// outcome said), and then the closing order runs: the port owner is not taken away under the wait.
TEST_F(Console, AStopDuringACommandEndsItAsATimeOutThenCloses) {
    board->emulator.SetFaults({.silent = true});
    bool ownerDuringTheWait = false;
    // The timer fires inside Enter, while the event loop runs and the silent board keeps the
    // command waiting. The lambda holds a local by reference, which is still alive then because
    // Enter has not returned.
    QTimer::singleShot(300, [&] {
        form->CloseFromSignal();
        // Read right after the stop is asked for: the port owner must outlive the waiting command.
        ownerDuringTheWait = form->PortOwnerAlive();
    });
    EXPECT_EQ(Enter("порт_1 = вкл"), (QStringList{">порт_1 = вкл", ">>выполняю...  ОШИБКА: плата не отвечает ! ", ">"}));
    EXPECT_TRUE(ownerDuringTheWait);
    PumpUntil([this] { return form->Closed(); }, 20000);
    EXPECT_FALSE(form->PortOwnerAlive());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Console, ResetAndEeprom) {
    form->editConsol->setPlainText(">");
    EXPECT_EQ(Enter("сбросить"), (QStringList{">сбросить", ">>выполняю...  OK", ">"}));
    EXPECT_EQ(RequestsSince(board->trace.Entries().size() - 3).back(), rqReset);

    // The two outputs judge the status differently: 0x10 is an error in both, while 0x01 reads OK
    // in the console and still sets the error text in the status field.
    const struct {
        std::uint8_t status;
        QString ends;
        QString stError;
    } rows[] = {
        {0x00, " OK", "..."},
        {0x10, " ОШИБКА: сбой памяти Quorvel !", "ERROR EEPROM"},
        {0x01, " OK", "ERROR EEPROM"},
    };
    for (const auto& row : rows) {
        for (const QString command : {"ППЗУ = записать", "ППЗУ = стереть"}) {
            board->emulator.SetFaults({.status = {{rqEepromWrite, row.status}, {rqEepromErase, row.status}}});
            // Put back for each command, or the error text of the one before could pass for this
            // one's.
            form->stError->setText("...");
            const QStringList lines = Enter(command);
            // Fatal, because the next check indexes the second line.
            ASSERT_EQ(lines.size(), 3) << command.toStdString();
            EXPECT_EQ(lines[1], ">>выполняю... " + row.ends) << command.toStdString() << " status " << int(row.status);
            EXPECT_EQ(form->stError->text(), row.stError) << command.toStdString() << " status " << int(row.status);
        }
    }
}

TEST_F(Console, LinesThatSendNothing) {
    const std::size_t n = board->trace.Entries().size();
    // Each row is refused for its own reason before anything is sent; an empty line is no error
    // and just gives a new prompt. Commands are matched exactly, so other letter case or a leading
    // space is refused, and пауза, though valid in a program, is not a direct command. The rows
    // share one growing console, which works because Enter returns only the lines from the typed
    // one on.
    const struct {
        QString typed;
        QStringList written;
    } rows[] = {
        {"", {">", ">"}},
        {"порт_1 = 5", {">порт_1 = 5", ">>ОШИБКА: параметр команды", ">"}},
        {"порт_8 = вкл", {">порт_8 = вкл", ">>ОШИБКА: команда", ">"}},
        {"СБРОС", {">СБРОС", ">>ОШИБКА: недопустимая команда", ">"}},
        {" сброс", {"> сброс", ">>ОШИБКА: недопустимая команда", ">"}},
        {"пауза", {">пауза", ">>ОШИБКА: недопустимая команда", ">"}},
        {QString(128, 'x'), {">" + QString(128, 'x'), ">>ОШИБКА: длина строки", ">"}},
        {"порт_1 = ☺", {">порт_1 = ☺", ">>ОШИБКА: недопустимый символ", ">"}},
    };
    for (const auto& row : rows) EXPECT_EQ(Enter(row.typed), row.written) << row.typed.toStdString();

    // Without the prompt.
    form->editConsol->setPlainText("сброс");
    EXPECT_EQ(Enter(""), (QStringList{"сброс", ">>ОШИБКА: начало строки", ">"}));
    form->editConsol->clear(); // no text at all reads as an empty line
    QTest::keyClick(form->editConsol, Qt::Key_Return);
    Settle(form);
    // With no text at all the message takes the first line itself, with no blank line above it, so
    // the whole text is compared here.
    EXPECT_EQ(form->editConsol->toPlainText(), ">>ОШИБКА: начало строки\n>");
    // The mark dates from the start of the test, so this covers all the lines entered above.
    EXPECT_EQ(RequestsSince(n), std::vector<int>{});
}

TEST_F(Console, ClearAndTheLastLineWhereverTheCaretIs) {
    EXPECT_EQ(Enter("очистить всё"), ConsoleHeader(true));
    // Qt counts the closing paragraph separator as a character, so the last caret position is one
    // less than the count.
    EXPECT_EQ(form->editConsol->textCursor().position(), form->editConsol->document()->characterCount() - 1);

    // Enter on an older line evaluates the last one.
    form->editConsol->setPlainText(">порт_9 = вкл\n>пауза");
    form->editConsol->moveCursor(QTextCursor::Start);
    QTest::keyClick(form->editConsol, Qt::Key_Enter);
    Settle(form);
    EXPECT_EQ(form->editConsol->toPlainText(), ">порт_9 = вкл\n>пауза\n>>ОШИБКА: недопустимая команда\n>");
}

} // namespace
} // namespace quorvel::test
