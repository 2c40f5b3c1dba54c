// Step by step in the window, on the virtual board: Шаг (F2) runs one line and says what it did, the
// changed cells are marked, a breakpoint set with a click in the gutter stops a run before its line
// (also after an edit above it, once the text is checked and uploaded again), До курсора (F4), the slow
// pace; and on a real board's port every step control is off and sends nothing.
#include <cstdlib>

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include "board/virtual_board.h"
#include "settings/settings.h"
#include "ui/accessibility.h"
#include "ui/program_editor.h"
#include "ui/step_bar.h"
#include "ui_harness.h"

namespace quorvel::test {
namespace {

class Steps : public WindowTest {
  protected:
    std::string PortName() const override { return "VIRTUAL"; }

    void Uploaded(const QStringList& program) {
        ASSERT_TRUE(PumpUntil([&] { return form->Link().LinkUp(); }, 5000));
        form->edit->setPlainText(program.join('\n'));
        Check(form);
        ASSERT_EQ(form->stError->text(), "  >>> без ошибок");
        Send(form);
        ASSERT_EQ(form->stError->text(), "загрузка программы...ОК");
    }
    BoardEmulator& Emulator() { return form->Board().emulator; }
    QString Said() const { return form->stepBar->stStepInfo->text().trimmed(); }
    bool RunningLineIs(int line) const { return form->edit->RunningLine() == line; }
    // A click in the gutter beside the line.
    void ClickGutter(int line) {
        ProgramEditor* edit     = form->edit;
        const QTextBlock block  = edit->document()->findBlockByNumber(line - 1);
        const QRect rect        = edit->cursorRect(QTextCursor(block));
        QWidget* gutter         = edit->childAt(QPoint(2, rect.center().y() + edit->contentsRect().top()));
        ASSERT_NE(gutter, nullptr);
        QTest::mouseClick(gutter, Qt::LeftButton, {}, QPoint(4, rect.center().y()));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(form->edit, key, mods); }
};

TEST_F(Steps, EachStepRunsOneLineSaysWhatItDidAndMarksTheChanges) {
    Uploaded({"А=1", "порт_1 = вкл", "пауза // секунда", "порт_2.1 = 1"});
    ASSERT_TRUE(PumpUntil([&] { return form->stepBar->Enabled(); }, 2000));
    const struct {
        QString said;
        int line; // the line to run next, marked in the editor
        QLabel* marked;
        QLabel* unmarked;
    } rows[] = {
        {"А=1: А = 1", 2, form->pnControl->stVarA, form->pnControl->stP[0]},
        {"порт_1 = вкл: все линии порта 1 включены", 3, form->pnControl->stP[0], form->pnControl->stVarA},
        {"пауза: пауза 1,0 с пропущена, без ожидания", 4, form->pnControl->stStep, form->pnControl->stP[0]},
        {"порт_2.1 = 1: линия 1 порта 2 включена", 0, form->pnControl->stPd[1], form->pnControl->stP[0]},
    };
    for (const auto& row : rows) {
        Key(Qt::Key_F2);
        EXPECT_EQ(Said(), row.said);
        EXPECT_TRUE(form->pnControl->btStop->isChecked()) << "Стоп is down: Старт goes on from here";
        EXPECT_EQ(row.marked->lineWidth(), 3) << row.said.toStdString();
        EXPECT_EQ(row.unmarked->lineWidth(), 1) << row.said.toStdString();
        EXPECT_TRUE(PumpUntil([&] { return RunningLineIs(row.line); }, 2000))
            << row.said.toStdString() << ": line " << form->edit->RunningLine();
    }
    EXPECT_EQ(Emulator().State().a, 1);
    EXPECT_EQ(Emulator().State().ports[1], 0x01);
    if (const char* shot = std::getenv("QUORVEL_SCREENSHOT_STEP")) form->grab().save(shot);
    // A run clears the marks and the words.
    form->pnControl->btBack->click();
    EXPECT_EQ(form->pnControl->stVarA->lineWidth(), 1);
    EXPECT_EQ(Said(), "");
}

TEST_F(Steps, ABreakpointStopsBeforeItsLineInALoopAndAfterAnEditAbove) {
    Uploaded({"метка_1:", "А=А+1", "порт_1 = А", "пауза+", "переход метка_1"});
    ClickGutter(3);
    EXPECT_EQ(form->edit->Breakpoints(), std::vector<int>{3});
    for (int round = 1; round <= 2; ++round) {
        Key(Qt::Key_F6); // Старт: on from the mark, round after round
        ASSERT_TRUE(PumpUntil([&] { return form->pnControl->btStop->isChecked() && RunningLineIs(3); }, 3000))
            << "round " << round;
        EXPECT_EQ(Emulator().State().a, round);
        EXPECT_EQ(Emulator().State().ports[0], round - 1) << "stopped before the port took А";
        EXPECT_EQ(Said(), "остановка перед строкой 3");
    }

    // A line above: the mark moves down with its line; the board keeps running the old image
    // without marks until the new text is checked and uploaded.
    QTextCursor top(form->edit->document());
    top.insertText("// счётчик\n");
    EXPECT_EQ(form->edit->Breakpoints(), std::vector<int>{4});
    Uploaded({"// счётчик", "метка_1:", "А=А+1", "порт_1 = А", "пауза+", "переход метка_1"});
    EXPECT_EQ(form->edit->Breakpoints(), std::vector<int>{}) << "a new text has no marks";
    form->edit->ToggleBreakpoint(4);
    form->pnControl->btPlay->click();
    ASSERT_TRUE(PumpUntil([&] { return form->pnControl->btStop->isChecked() && RunningLineIs(4); }, 3000));
    EXPECT_EQ(Emulator().State().a, 1);

    // Ctrl+B marks the caret's line; cleared, the loop runs on.
    form->edit->setTextCursor(QTextCursor(form->edit->document()->findBlockByNumber(2)));
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(form->edit->Breakpoints(), (std::vector<int>{3, 4}));
    form->edit->ClearBreakpoints();
    form->pnControl->btPlay->click();
    PumpFor(500);
    EXPECT_EQ(Emulator().State().runState, BoardStatus::kRunning);
}

TEST_F(Steps, RunToTheCursorAndTheSlowPace) {
    Uploaded({"А=А+1", "В=В+1", "переход метка_1 // никогда", "метка_1:", "порт_3 = вкл", "порт_3 = выкл"});
    QTextCursor caret(form->edit->document()->findBlockByNumber(4)); // "порт_3 = вкл"
    form->edit->setTextCursor(caret);
    Key(Qt::Key_F4);
    ASSERT_TRUE(PumpUntil([&] { return form->pnControl->btStop->isChecked() && RunningLineIs(5); }, 3000));
    EXPECT_EQ(Emulator().State().b, 1);
    EXPECT_EQ(Emulator().State().ports[2], 0);

    form->pnControl->btBack->click();
    PumpFor(200);
    form->stepBar->cbPace->setCurrentIndex(2); // 2 lines a second
    EXPECT_EQ(Emulator().Pace(), 500);
    form->pnControl->btPlay->click();
    PumpFor(700); // two lines at most: 0 ms and 500 ms
    EXPECT_EQ(Emulator().State().a, 1);
    EXPECT_LE(Emulator().State().step, 2) << "one line an interval";
    form->stepBar->cbPace->setCurrentIndex(0);
    EXPECT_EQ(Emulator().Pace(), 0);
}

// A slow run: the box says what it is about, each line's words show as it runs (two lines where they
// are long, never cut), and the view follows the running line without moving the caret, unless the user
// has just moved it or the setting is off.
TEST_F(Steps, ASlowRunSaysEachLineAndTheViewFollowsIt) {
    QStringList program;
    for (int i = 1; i <= 50; ++i) program << QStringLiteral("// строка %1").arg(i);
    program << "метка_1:" << "порт_1.1 = 1 // первая линия порта 1 горит, пока не придёт следующая строка"
            << "порт_1.1 = 0" << "переход метка_1";
    Uploaded(program);
    form->stepBar->cbPace->setCurrentIndex(4); // 10 lines a second
    EXPECT_EQ(form->stepBar->cbPace->currentText(), "Медленно: 10 стр./с");
    form->edit->moveCursor(QTextCursor::Start);
    form->pnControl->btPlay->click();
    ASSERT_TRUE(PumpUntil([&] { return Said().startsWith("порт_1.1 = 1"); }, 10000)) << Said().toStdString();
    QLabel* info = form->stepBar->stStepInfo;
    EXPECT_LE(info->heightForWidth(info->width()), info->height()) << "cut: " << Said().toStdString();
    ASSERT_TRUE(PumpUntil([&] { return RunningLineIs(52) || RunningLineIs(53) || RunningLineIs(54); }, 3000));
    const auto runningLineInView = [&] {
        const QTextBlock block = form->edit->document()->findBlockByNumber(form->edit->RunningLine() - 1);
        return form->edit->viewport()->rect().contains(form->edit->cursorRect(QTextCursor(block)));
    };
    EXPECT_TRUE(PumpUntil(runningLineInView, 2000)) << "the view did not follow";
    EXPECT_EQ(form->edit->CaretLine(), 1) << "the caret moved";

    // The user's own scrolling holds the view where it is put.
    form->edit->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    PumpFor(1000);
    EXPECT_EQ(form->edit->verticalScrollBar()->value(), 0);

    // Off in the settings, the view stays.
    form->pnControl->btStop->click();
    INI_FILE_DATA settings = iniFileData;
    settings.followRun     = 0;
    SetSettings(settings);
    PumpFor(ProgramEditor::kFollowPauseMs);
    form->pnControl->btPlay->click();
    PumpFor(1000);
    EXPECT_EQ(form->edit->verticalScrollBar()->value(), 0);
    form->stepBar->cbPace->setCurrentIndex(0);
}

// A real board's port: the board's firmware has no step.
class StepsOnARealBoard : public Steps {
  protected:
    std::string PortName() const override { return {}; }
};

TEST_F(StepsOnARealBoard, TheControlsAreOffSayWhyAndSendNothing) {
    ASSERT_TRUE(PumpUntil([&] { return form->Link().LinkUp(); }, 3000));
    PumpFor(200);
    EXPECT_FALSE(form->stepBar->btStep->isEnabled());
    EXPECT_FALSE(form->stepBar->btRunToCursor->isEnabled());
    EXPECT_FALSE(form->stepBar->cbPace->isEnabled());
    EXPECT_EQ(form->stepBar->stStepInfo->text().trimmed(), "пошагово — только на виртуальной плате");
    EXPECT_EQ(form->stepBar->toolTip(), "пошагово — только на виртуальной плате");
    const BoardState before = board->emulator.State();
    const std::size_t n     = board->trace.Entries().size();
    QTest::keyClick(form->edit, Qt::Key_F2);
    QTest::keyClick(form->edit, Qt::Key_F4);
    PumpFor(300);
    EXPECT_EQ(board->emulator.State().step, before.step);
    EXPECT_EQ(board->emulator.State().runState, before.runState);
    std::vector<int> codes;
    const std::vector<TraceEntry> all = board->trace.Entries();
    for (std::size_t i = n; i < all.size(); ++i)
        if (all[i].received && all[i].Code() != rqStatus) codes.push_back(all[i].Code());
    EXPECT_EQ(codes, std::vector<int>{}) << "only polls";
}

// A mark the board would run past is never drawn: Ctrl+B and the gutter say why instead.
TEST_F(StepsOnARealBoard, NoBreakpointCanBeSetAndTheKeySaysWhy) {
    ASSERT_TRUE(PumpUntil([&] { return form->Link().LinkUp(); }, 3000));
    PumpFor(200);
    form->edit->setPlainText("порт_1 = вкл\nпауза");
    form->edit->setFocus();
    form->announcer->setAccessibleName({});
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(form->announcer->accessibleName(), "пошагово — только на виртуальной плате");
    ClickGutter(2);
    EXPECT_TRUE(form->edit->Breakpoints().empty());
    EXPECT_FALSE(form->edit->BreakpointsAvailable());
    for (const QTextEdit::ExtraSelection& s : form->edit->extraSelections())
        EXPECT_FALSE(s.format.hasProperty(QTextFormat::FullWidthSelection)) << "a tinted line";
    form->announcer->setAccessibleName({});
    Key(Qt::Key_F2);
    EXPECT_EQ(form->announcer->accessibleName(), "пошагово — только на виртуальной плате");
}

} // namespace
} // namespace quorvel::test
