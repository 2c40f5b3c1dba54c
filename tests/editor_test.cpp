// The editor and console that teach: advice as the user types, the failed check's line, the line the
// board runs, the console's history and the keys (the colours that stay legible are the core's: view_test).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QToolTip>
#include <filesystem>
#include <fstream>

#include "settings/settings.h"
#include "ui/accessibility.h"
#include "ui/main_window.h"
#include "ui/settings_dialog.h"
#include "ui_harness.h"

namespace quorvel::test {
namespace {

// Types text as a keyboard would, one key event a character (QTest's own typing knows Latin letters only).
void TypeInto(QWidget* widget, const QString& text) {
    // Each UTF-16 unit goes out as its own press and release, and sendEvent returns only once the
    // widget has handled it, so the text is in place when the function returns. A newline is sent
    // as the Return key, which is what the editor and the console act on.
    for (const QChar c : text) {
        if (c == '\n') {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        // The key code is 0 and the character travels in the event's text, so no shortcut can
        // match it; the widget inserts what the text holds.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// Every test here starts with the link up and the run panel showing, for a key or button pressed
// earlier would have no board to reach. Type sends text to the program editor; CommandsSince tells
// what the board was then asked to do.
class Editor : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Run control is there to press once the panel shows the link.
        ASSERT_TRUE(PumpUntil([&] { return form->Link().LinkUp() && form->pnControl->isVisible(); }, 3000));
    }
    void Type(const QString& text) { TypeInto(form->edit, text); }
    // Takes n as a count of all requests, status polls included, so a caller marks its place with
    // Requests(board->trace).size() and not with the length of an earlier result. The polls are
    // dropped only from what is returned, because their number depends on timing. The trace is
    // read afresh at each call, which lets a PumpUntil condition call it repeatedly.
    std::vector<int> CommandsSince(std::size_t n) const {
        std::vector<int> out;
        const std::vector<int> all = Requests(board->trace);
        for (std::size_t i = n; i < all.size(); ++i)
            if (all[i] != rqStatus) out.push_back(all[i]);
        return out;
    }
};

TEST_F(Editor, AdviceAsYouTypeAndTheCheckStillDecides) {
    form->edit->setFocus();
    Type("порт_1 = вклпривет\nпорт_9 = вкл\nпауза // ждём\nпауза+++++++");
    EXPECT_TRUE(form->edit->CurrentAdvice().empty()); // not while typing goes on
    ASSERT_TRUE(PumpUntil([&] { return !form->edit->CurrentAdvice().empty(); }, 2000));
    const std::vector<ProgramEditor::Advice>& advice = form->edit->CurrentAdvice();
    // An assertion that ends the test, since the lines below index up to advice[2].
    ASSERT_EQ(advice.size(), 3u);
    EXPECT_EQ(advice[0].line, 1);
    EXPECT_EQ(advice[0].from, 12);
    EXPECT_EQ(advice[0].length, 6);
    EXPECT_FALSE(advice[0].error);
    EXPECT_EQ(form->edit->AdviceAt(1, 14), "текст после команды не выполняется");
    EXPECT_EQ(advice[1].line, 2);
    EXPECT_TRUE(advice[1].error);
    EXPECT_EQ(form->edit->AdviceAt(2, 3), "ОШИБКА: команда\nпорты: порт_1 … порт_7");
    EXPECT_EQ(advice[2].line, 4); // the remark on line 3 is no advice
    EXPECT_EQ(advice[2].from, 10);
    EXPECT_EQ(form->edit->AdviceAt(3, 8), "");

    // Advice only: the check names line 2, and the ignored text does not stop a program.
    form->edit->setPlainText("порт_1 = вклпривет\nпауза+++++++");
    Check(form);
    EXPECT_EQ(form->stError->text(), "  >>> без ошибок");
}

// Without a mouse: the failed line's advice is said with the check's outcome, whose shown words stay
// the check's; F3 says (and shows) the advice of the caret's line, or that it has none.
TEST_F(Editor, TheAdviceIsHeardWithTheCheckAndOnF3) {
    form->edit->setPlainText("порт_1 = вкл\nпорт_8 = вкл\nпауза+++++++");
    Check(form);
    EXPECT_EQ(form->stError->text(), "[стр.  2] ОШИБКА: команда");
    // The advice's first line is the check's own message, so only the rest is added to it, and the
    // line break of the tooltip becomes a full stop and a space for speech.
    EXPECT_EQ(form->announcer->accessibleName(), "[стр.  2] ОШИБКА: команда. порты: порт_1 … порт_7");
    const struct {
        int line;
        const char* said;
    } rows[] = {
        {2, "строка 2: ОШИБКА: команда. порты: порт_1 … порт_7"},
        {1, "строка 1: замечаний нет"},
        {3, "строка 3: текст после команды не выполняется"},
    };
    for (const auto& row : rows) {
        // Blocks count from 0 and the advice's lines from 1, hence the minus one.
        form->edit->setTextCursor(QTextCursor(form->edit->document()->findBlockByNumber(row.line - 1)));
        QTest::keyClick(form->edit, Qt::Key_F3);
        EXPECT_EQ(form->announcer->accessibleName(), row.said);
    }
    // Not in the console: the advice is the editor's.
    QTest::keyClick(form->edit, Qt::Key_F10);
    form->announcer->setAccessibleName({});
    QTest::keyClick(form->editConsol, Qt::Key_F3);
    EXPECT_EQ(form->announcer->accessibleName(), "");
    QTest::keyClick(form->editConsol, Qt::Key_F10);
}

// An advice tooltip shows only over the underlined text, never beside a line's end or below the last
// line, and a check that passes takes it away even when the mouse has not moved.
TEST_F(Editor, AnAdviceTooltipShowsOverItsTextOnlyAndGoesOnAPassedCheck) {
    form->edit->setPlainText("пауза\nпорт_9 = вкл");
    // Asks for the advice at once instead of waiting out the typing delay.
    form->edit->AdviseNow();
    QWidget* view = form->edit->viewport();
    const QTextBlock line = form->edit->document()->findBlockByNumber(1);
    const auto caretAt = [&](int column) {
        QTextCursor cursor(line);
        cursor.setPosition(line.position() + column);
        return form->edit->cursorRect(cursor);
    };
    // A block's length includes its separator: 12 characters give 13, and column 12 is the end of
    // the text.
    const QRect start = caretAt(0), end = caretAt(line.length() - 1);
    const QPoint onText((start.left() + end.left()) / 2, start.center().y());
    const auto hover = [&](QPoint point) {
        // Sent to the viewport, since cursorRect gives its points in the viewport's coordinates;
        // the global point is what Qt places a tooltip by.
        QHelpEvent help(QEvent::ToolTip, point, view->mapToGlobal(point));
        QApplication::sendEvent(view, &help);
    };
    const auto shownTip = [] { return QToolTip::isVisible() ? QToolTip::text() : QString(); };
    const struct {
        const char* where;
        QPoint point;
        QString tip;
    } rows[] = {
        {"over the underlined text", onText, "ОШИБКА: команда\nпорты: порт_1 … порт_7"},
        {"right of the line's end", {end.right() + 40, start.center().y()}, ""},
        {"below the last line", {onText.x(), start.bottom() + 170}, ""},
        {"over the line above, which is sound", {onText.x(), start.center().y() - start.height()}, ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(form->edit->AdviceUnder(row.point), row.tip) << row.where;
        hover(row.point);
        // Qt takes a tooltip down after a short delay, so an expected absence is waited for. The
        // result is not tested here, as the comparison below fails with the row's name if the tip
        // stayed.
        if (row.tip.isEmpty()) PumpUntil([] { return !QToolTip::isVisible(); }, 2000);
        EXPECT_EQ(shownTip(), row.tip) << row.where;
    }

    // The last row left no tooltip, so it is brought back first; without it the final wait would
    // succeed at once and show nothing.
    hover(onText);
    ASSERT_EQ(shownTip(), "ОШИБКА: команда\nпорты: порт_1 … порт_7");
    form->edit->setPlainText("пауза\nпорт_1 = вкл"); // mended, and checked before the advice caught up
    Check(form);
    ASSERT_EQ(form->stError->text(), "  >>> без ошибок");
    EXPECT_TRUE(PumpUntil([] { return !QToolTip::isVisible(); }, 2000)) << shownTip().toStdString();
}

TEST_F(Editor, AFailedCheckMarksItsLineUntilTheNextEditOrCheck) {
    QStringList lines;
    for (int i = 1; i <= 60; ++i) lines << (i == 47 ? "порт_1 = 2" : "пауза");
    form->edit->setPlainText(lines.join('\n'));
    form->edit->moveCursor(QTextCursor::Start);
    QTest::keyClick(form->edit, Qt::Key_F5);
    Settle(form);
    EXPECT_EQ(form->stError->text(), "[стр. 47] ОШИБКА: параметр команды");
    EXPECT_EQ(form->edit->ErrorLine(), 47);
    EXPECT_EQ(form->edit->textCursor().blockNumber(), 46);
    const QRect caret = form->edit->cursorRect();
    EXPECT_TRUE(form->edit->viewport()->rect().contains(caret)) << "the line is scrolled into view";

    Type("x");
    EXPECT_EQ(form->edit->ErrorLine(), 0);
    QTest::keyClick(form->edit, Qt::Key_F5);
    Settle(form);
    EXPECT_EQ(form->edit->ErrorLine(), 47);
    form->edit->setPlainText("пауза");
    Check(form);
    EXPECT_EQ(form->edit->ErrorLine(), 0);
}

// The virtual board's step stays on a pause while it lasts: the mark rests on each pause in turn.
TEST_F(Editor, TheRunningLineFollowsTheBoardStaysOnStopAndGoesOnBackAndEdit) {
    form->edit->setPlainText("метка_1:\nпауза++\nпорт_1 = 00000001\nпауза++\nпорт_1 = 00000010\nпауза++\n"
                             "переход метка_1");
    Check(form);
    Send(form);
    ASSERT_EQ(form->stError->text(), "загрузка программы...ОК");
    EXPECT_EQ(form->edit->RunningLine(), 0);
    // The caret and the scroll position are fixed before the run, to be compared after it: the
    // mark may move, the user's place may not.
    form->edit->moveCursor(QTextCursor::Start);
    const int scroll = form->edit->verticalScrollBar()->value();

    form->pnControl->btPlay->click();
    std::vector<int> visits;
    // The same line is seen many times while a pause lasts, so only a change is recorded, and 0,
    // no mark, is skipped. Seven visits are hoped for, but on a slow machine four are enough, so
    // the wait's own result is left aside.
    PumpUntil([&] {
        const int line = form->edit->RunningLine();
        if (line != 0 && (visits.empty() || visits.back() != line)) visits.push_back(line);
        return visits.size() >= 7;
    }, 10000);
    ASSERT_GE(visits.size(), 4u);
    // In the program's order, round and round: 2, 4, 6, 2, ...
    const auto at = std::find(visits.begin(), visits.end(), 2);
    // The loop below looks one past its iterator, so it must not begin at the end.
    ASSERT_NE(at, visits.end());
    for (auto i = at; i + 1 != visits.end(); ++i)
        EXPECT_EQ(*(i + 1), *i == 6 ? 2 : *i + 2) << "after line " << *i;
    EXPECT_EQ(form->edit->textCursor().blockNumber(), 0) << "the mark never moves the caret";
    EXPECT_EQ(form->edit->verticalScrollBar()->value(), scroll);

    // Stopped, the line Старт goes on from stays marked; back at the start, none is.
    form->pnControl->btStop->click();
    // The first wait lets the stop reach the board and its status come back; the second shows that
    // the mark then rests.
    PumpFor(300);
    const int stoppedAt = form->edit->RunningLine();
    EXPECT_NE(stoppedAt, 0);
    PumpFor(300);
    EXPECT_EQ(form->edit->RunningLine(), stoppedAt);
    form->pnControl->btBack->click();
    EXPECT_TRUE(PumpUntil([&] { return form->edit->RunningLine() == 0; }, 2000));
    form->pnControl->btPlay->click();
    ASSERT_TRUE(PumpUntil([&] { return form->edit->RunningLine() != 0; }, 2000));
    // The caret is still at the top, so this adds a line above the program and moves every command
    // down by one; the board's line numbers would now point at the wrong text.
    Type("// x\n");
    EXPECT_EQ(form->edit->RunningLine(), 0);
    // The board goes on running, and its status must not bring the mark back.
    PumpFor(600);
    EXPECT_EQ(form->edit->RunningLine(), 0) << "the text on the screen is no longer the board's";
}

// History holds a command repeated in succession once and an empty one not at all, so four entries
// leave two.
TEST_F(Editor, ConsoleHistoryWithUpDownAndEscape) {
    QTest::keyClick(form->edit, Qt::Key_F10);
    ASSERT_TRUE(form->ConsoleMode());
    QPlainTextEdit* console = form->editConsol;
    auto enter = [&](const QString& command) {
        // Typing must go after the prompt of the last line, wherever the caret was left.
        console->moveCursor(QTextCursor::End);
        TypeInto(console, command);
        QTest::keyClick(console, Qt::Key_Return);
        Settle(form);
    };
    auto current = [&] { return console->document()->lastBlock().text(); };
    enter("порт_1 = вкл");
    enter("порт_1 = вкл");
    enter("реле_1 = вкл");
    enter("");
    EXPECT_EQ(form->ConsoleCommands().Entries(), (QStringList{"порт_1 = вкл", "реле_1 = вкл"}));

    // Typed but not entered, this is the draft that Down returns to after the newest command. Up
    // stops at the oldest entry, Down stops at the draft, and Escape leaves the bare prompt.
    TypeInto(console, "звук");
    const struct {
        Qt::Key key;
        QString line;
    } steps[] = {
        {Qt::Key_Up, ">реле_1 = вкл"}, {Qt::Key_Up, ">порт_1 = вкл"}, {Qt::Key_Up, ">порт_1 = вкл"},
        {Qt::Key_Down, ">реле_1 = вкл"}, {Qt::Key_Down, ">звук"}, {Qt::Key_Down, ">звук"},
        {Qt::Key_Up, ">реле_1 = вкл"}, {Qt::Key_Escape, ">"},
    };
    for (const auto& step : steps) {
        QTest::keyClick(console, step.key);
        EXPECT_EQ(current(), step.line) << "after key " << step.key;
    }
    // A recalled command runs as if typed.
    QTest::keyClick(console, Qt::Key_Up);
    // Marked just before Return, so that the commands entered earlier are not counted.
    const std::size_t n = Requests(board->trace).size();
    QTest::keyClick(console, Qt::Key_Return);
    Settle(form);
    EXPECT_EQ(CommandsSince(n), std::vector<int>{rqDirect});
    EXPECT_EQ(board->emulator.State().relays, 1);
}

TEST_F(Editor, KeysForTheFileButtonsAndRunControl) {
    // Hints name the keys.
    EXPECT_EQ(form->btNew->toolTip(), "новый... ( Ctrl+N )");
    EXPECT_EQ(form->btSaveToFile->toolTip(), "записать программу в файл ( Ctrl+S )");
    EXPECT_EQ(form->pnControl->btPlay->toolTip(), "Старт ( F6 )");
    EXPECT_EQ(form->pnControl->btStop->toolTip(), "Стоп ( F7 )");
    EXPECT_EQ(form->pnControl->btBack->toolTip(), "в Исходное ( F9 )");

    form->edit->setPlainText("пауза");
    // The directory's path already ends with its separator, so the name is simply added.
    const QString file = QString::fromStdString(directory->Path()) + "ключи.txt";
    dialogs.nextFile = file;
    QTest::keyClick(form->edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(std::filesystem::exists(file.toStdString()));
    QTest::keyClick(form->edit, Qt::Key_O, Qt::ControlModifier);
    // One request came from saving and one from opening.
    EXPECT_EQ(dialogs.fileRequests.size(), 2u);
    const QString pdf = QString::fromStdString(directory->Path()) + "print.pdf";
    dialogs.printToPdf = pdf;
    QTest::keyClick(form->edit, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(std::filesystem::exists(pdf.toStdString()));
    QTest::keyClick(form->edit, Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(form->edit->toPlainText().contains("пауза")) << "a new program";

    const std::size_t n = Requests(board->trace).size();
    QTest::keyClick(form->edit, Qt::Key_F6);
    ASSERT_TRUE(PumpUntil([&] { return CommandsSince(n) == std::vector<int>{rqStart}; }, 5000));
    EXPECT_TRUE(form->pnControl->btPlay->isChecked());
    // A held key's repeats do nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(form->edit, &repeat);
    PumpFor(200);
    EXPECT_EQ(CommandsSince(n), std::vector<int>{rqStart});
    QTest::keyClick(form->edit, Qt::Key_F7);
    ASSERT_TRUE(PumpUntil([&] { return CommandsSince(n).size() >= 2; }, 5000));
    QTest::keyClick(form->edit, Qt::Key_F9);
    ASSERT_TRUE(PumpUntil([&] { return CommandsSince(n).size() >= 3; }, 5000));
    // The mark n has not moved since before F6, so this compares the whole sequence, order
    // included.
    EXPECT_EQ(CommandsSince(n), (std::vector<int>{rqStart, rqStop, rqBack}));

    // In console mode the file keys do what their buttons do there: nothing; run control works.
    QTest::keyClick(form->edit, Qt::Key_F10);
    // Forgets the two earlier requests, so an empty list means this key opened no dialog.
    dialogs.Clear();
    QTest::keyClick(form->editConsol, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.fileRequests.empty());
    const std::size_t m = Requests(board->trace).size();
    QTest::keyClick(form->editConsol, Qt::Key_F6);
    PumpUntil([&] { return CommandsSince(m) == std::vector<int>{rqStart}; }, 5000);
    EXPECT_EQ(CommandsSince(m), std::vector<int>{rqStart});
}

// Follows both settings from the dialog's boxes to the program's data, the ini file and a newly
// opened dialog. Unticking alone is not enough: btSaveClick stores the values, and
// ApplyEditorColors then brings the highlighting to the editor.
TEST_F(Editor, HighlightingAndFollowingTheRunAreSettingsWithCheckBoxes) {
    EXPECT_TRUE(form->edit->Highlighting());
    {
        TFormConfig dialog(directory->Path(), form);
        EXPECT_TRUE(dialog.chHighlight->isChecked());
        EXPECT_TRUE(dialog.chFollowRun->isChecked());
        dialog.chHighlight->setChecked(false);
        dialog.chFollowRun->setChecked(false);
        dialog.btSaveClick();
    }
    form->ApplyEditorColors();
    EXPECT_FALSE(form->edit->Highlighting());
    EXPECT_EQ(iniFileData.followRun, 0);
    // Opened as binary so that the CR LF pairs searched for below are read unchanged.
    std::ifstream in(directory->Path() + "Quorvel.ini", std::ios::binary);
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(ini.find("HIGHLIGHT=0\r\n"), std::string::npos) << ini;
    // Both lines are sought as one string, so FOLLOW_RUN must come directly after TXT_ZOOM.
    EXPECT_NE(ini.find("TXT_ZOOM=100\r\nFOLLOW_RUN=0\r\n"), std::string::npos) << ini;
    TFormConfig again(directory->Path(), form);
    EXPECT_FALSE(again.chFollowRun->isChecked());
}

} // namespace
} // namespace quorvel::test
