// Lesson tasks in the window: a task opened by its key from the tasks beside the examples, its window in
// the help's place with the starter as new work, the program judged by its key on the checker's own
// board whatever board is on the port, the checks listed and said as the command-line tool judges them,
// a failed check's moment on the timeline, and a file that is no task.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "task/hand_in.h"
#include "task/sha256.h"
#include "task/task_reader.h"
#include "task/task_texts.h"
#include "ui/accessibility.h"
#include "ui/command_help_window.h"
#include "ui/task_window.h"
#include "ui/timeline_view.h"
#include "ui/timeline_window.h"
#include "ui_harness.h"

namespace quorvel::test {
namespace {

const QString kTask = QStringLiteral("05_knopki.task");

class Tasks : public WindowTest {
  protected:
    QString TasksFolder() const { return QString::fromStdString(directory->Path() + "examples/tasks/"); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        QTest::keyClick(form->edit, static_cast<Qt::Key>(key), mods);
        QApplication::processEvents();
    }
    // Ctrl+D with the file dialog answered, until the task is said (a moment after the dialog).
    void OpenTask(const QString& name) {
        dialogs.nextFile = TasksFolder() + name;
        form->announcer->setAccessibleName({});
        Key(Qt::Key_D);
        PumpUntil([&] { return form->announcer->accessibleName().startsWith("задание: "); }, 3000);
    }
    QStringList Listed() const {
        QStringList lines;
        for (int i = 0; i < form->TaskWindow().lbChecks->count(); ++i)
            lines << form->TaskWindow().lbChecks->item(i)->text();
        return lines;
    }
};

TEST_F(Tasks, OpenedByItsKeyBesideTheEditorInTheHelpsPlace) {
    form->edit->setPlainText(QStringLiteral("порт_1 = вкл"));
    dialogs.saveChoice = SaveChoice::Discard;
    OpenTask(kTask);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].initialDirectory, TasksFolder()) << "the tasks come first";
    TTaskForm& window = form->TaskWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.stTitle->text(), "Кнопка и звук");
    EXPECT_TRUE(window.memText->toPlainText().startsWith("Пока нажата кнопка кн_3"));
    EXPECT_EQ(form->announcer->accessibleName(), "задание: Кнопка и звук");
    // No starter in this task: the text stays (the question was not needed).
    EXPECT_EQ(form->edit->toPlainText(), "порт_1 = вкл");

    // The help and the task take turns in their place; the task comes back as the help goes.
    form->btHelpClick();
    EXPECT_TRUE(form->CommandHelp().isVisible());
    EXPECT_FALSE(window.isVisible());
    form->btHelpClick();
    EXPECT_FALSE(form->CommandHelp().isVisible());
    EXPECT_TRUE(window.isVisible());
}

// The starter is new work, nothing to lose until edited: the next task replaces it without a question.
TEST_F(Tasks, TheStarterIsNewWork) {
    OpenTask(QStringLiteral("01_porty.task"));
    EXPECT_EQ(form->edit->toPlainText(), "порт_1 = вкл");
    EXPECT_TRUE(form->HasUnsavedChanges()) << "Save asks for a file";
    dialogs.questions.clear();
    OpenTask(QStringLiteral("01_porty.task"));
    EXPECT_TRUE(dialogs.questions.empty());
}

// The same verdicts as quorvel-cli's for the same task and program, on the port's board or none.
TEST_F(Tasks, ChecksListedAndSaidAsTheCommandLineJudgesThem) {
    OpenTask(kTask);
    std::ifstream file(TasksFolder().toStdString() + kTask.toStdString(), std::ios::binary);
    const TaskRead read = ReadTask(std::string(std::istreambuf_iterator<char>(file), {}));
    ASSERT_TRUE(read.Ok());
    const struct {
        QStringList program;
        QString said, brief; // said, and shown in the message field
        int failed;          // the first failed check's number; 0 none
    } rows[] = {
        {{"метка_1:", "если кн_3==вкл тогда порт_3 = вкл", "если кн_3==вкл тогда звук = до",
          "если кн_3==выкл тогда порт_3 = выкл", "если кн_3==выкл тогда звук = выкл", "переход метка_1"},
         "задание: пройдено 7 из 7", "задание: пройдено 7 из 7", 0},
        // The button never read.
        {{"порт_3 = вкл"}, "задание: пройдено 3 из 7; не пройдена проверка 1: Пока кнопку не нажали, порт 3 не горит.",
         "задание: пройдено 3 из 7", 1},
        {{"Метка_1:"}, "задание: программа не прошла проверку: [стр.  1] ОШИБКА: команда", "задание: ошибка в строке 1", 0},
    };
    for (const auto& row : rows) {
        form->edit->setPlainText(row.program.join('\n'));
        Key(Qt::Key_K);
        const TaskVerdict verdict = CheckTask(read.task, ProgramSource::FromEditorText(form->edit->ScreenText()));
        EXPECT_EQ(form->announcer->accessibleName(), row.said) << row.said.toStdString();
        EXPECT_EQ(form->TaskWindow().stVerdict->text(), row.said);
        EXPECT_EQ(form->stError->text(), row.brief);
        QStringList expected;
        for (const CheckVerdict& check : verdict.checks) {
            QString line = QString::fromStdString(CheckLine(check));
            if (const std::string detail = CheckDetail(check); !detail.empty())
                line += "\n" + QString::fromStdString(detail);
            expected << line;
        }
        EXPECT_EQ(Listed(), expected) << row.said.toStdString();
        const CheckVerdict* failed = verdict.FirstFailed();
        EXPECT_EQ(failed ? failed->number : 0, row.failed) << row.said.toStdString();
        EXPECT_EQ(form->Timeline().ShowingTaskRun(), row.failed != 0) << row.said.toStdString();
    }
}

// A failed check opens the timeline on the run's record, paused at its moment with the mark; another
// check chosen in the list moves it there; Pause let go brings the board's record back live.
TEST_F(Tasks, AFailedChecksMomentOnTheTimeline) {
    OpenTask(kTask);
    form->edit->setPlainText(QStringLiteral("порт_3 = вкл"));
    Key(Qt::Key_K);
    TTimelineForm& timeline = form->Timeline();
    ASSERT_TRUE(timeline.isVisible());
    ASSERT_TRUE(timeline.ShowingTaskRun());
    EXPECT_NE(&timeline.view->Record(), &form->Session().Record());
    EXPECT_TRUE(timeline.view->Paused());
    EXPECT_TRUE(timeline.btPause->isChecked());
    QApplication::processEvents();
    timeline.view->repaint();
    const TimelineMark mark = timeline.view->Mark();
    EXPECT_TRUE(mark.shown);
    EXPECT_TRUE(mark.row);
    EXPECT_EQ(mark.box.text, "порт_3 = выкл в течение 300 мс");

    // Check 2 was judged too (порт_3 is on already): its moment comes from the list.
    QListWidget& list = *form->TaskWindow().lbChecks;
    ASSERT_GE(list.count(), 2);
    emit list.itemActivated(list.item(1));
    QApplication::processEvents();
    timeline.view->repaint();
    EXPECT_EQ(timeline.view->Mark().box.text, "порт_3 = вкл в пределах 20 мс");

    timeline.btPause->click();
    EXPECT_FALSE(timeline.ShowingTaskRun());
    EXPECT_EQ(&timeline.view->Record(), &form->Session().Record());
    EXPECT_FALSE(timeline.view->Paused());
}

TEST_F(Tasks, AFileThatIsNoTaskSaysItsLinesAndChangesNothing) {
    const std::string path = directory->Path() + "broken.task";
    std::ofstream(path, std::ios::binary) << "задача: Т\nтекст:\nт\nпроверки:\nстарт\n1. м\n   порт_9 = вкл\n";
    form->edit->setPlainText(QStringLiteral("пауза"));
    dialogs.nextFile = QString::fromStdString(path);
    Key(Qt::Key_D);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].contains("стр. 7: ")) << dialogs.messages[0].toStdString();
    EXPECT_FALSE(form->TaskWindow().isVisible());
    EXPECT_FALSE(form->Tasks().HasTask());
    EXPECT_EQ(form->edit->toPlainText(), "пауза");
    Key(Qt::Key_K); // no task: nothing to check
    EXPECT_FALSE(form->Timeline().ShowingTaskRun());
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// "сдать работу" in the task window: the name asked once and kept in the settings file, the file
// proposed under the pupil's and the task's names, and what it holds read back by the one reader and
// judged again as quorvel-cli judges it.
TEST_F(Tasks, WorkHandedInAsOneFileTheReaderJudgesAgain) {
    OpenTask(kTask);
    const std::string program = "метка_1:\nесли кн_3==вкл тогда порт_3 = вкл\nпереход метка_1";
    form->edit->setPlainText(QString::fromStdString(program));
    const std::string target = directory->Path() + "сдано.txt";
    dialogs.nextText = QStringLiteral("  Ёлкина   Ўля ");
    dialogs.nextFile = QString::fromStdString(target);
    form->TaskWindow().btHandIn->click();
    ASSERT_EQ(dialogs.questions.size(), 1u) << "the name asked for";
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[1].title, "Сдать работу...");
    EXPECT_TRUE(dialogs.fileRequests[1].proposedName.endsWith("/Ёлкина Ўля - Кнопка и звук.txt"))
        << dialogs.fileRequests[1].proposedName.toStdString();
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
    EXPECT_NE(FileBytes(directory->Path() + "Quorvel.ini").find("[PUPIL]\r\nNAME=\xA8\xEB\xEA\xE8\xED\xE0 \xA1\xEB\xFF"),
              std::string::npos)
        << "kept at once, in CP1251 as the rest";

    const HandInRead read = ReadHandIn(FileBytes(target));
    ASSERT_TRUE(read.Ok()) << read.error;
    const std::string taskBytes = FileBytes(TasksFolder().toStdString() + kTask.toStdString());
    EXPECT_EQ(read.handIn.pupil, "Ёлкина Ўля");
    EXPECT_EQ(read.handIn.taskTitle, "Кнопка и звук");
    EXPECT_EQ(read.handIn.taskDigest, Sha256Hex(taskBytes));
    EXPECT_EQ(read.handIn.program, program);
    const TaskVerdict again = CheckTask(ReadTask(taskBytes).task, ProgramSource::FromEditorText(read.handIn.program));
    EXPECT_FALSE(again.AllPassed());
    EXPECT_EQ(read.handIn.result, HandInResult(again)) << "the result as the window showed it";
    EXPECT_EQ(read.handIn.result.front(), form->TaskWindow().stVerdict->text().toStdString());
    EXPECT_EQ(form->stError->text(), "работа сдана: сдано.txt");

    // Handed in again: the kept name, no question; Cancel in the file dialog writes nothing.
    dialogs.questions.clear();
    form->TaskWindow().btHandIn->click();
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(ReadHandIn(FileBytes(target)).handIn.program, program);
}

// Without a task, or with the name refused, nothing is asked or written.
TEST_F(Tasks, NoHandInWithoutATaskOrAName) {
    form->TaskWindow().btHandIn->click();
    EXPECT_TRUE(dialogs.questions.empty());
    OpenTask(kTask);
    dialogs.nextText = std::nullopt;
    form->TaskWindow().btHandIn->click();
    EXPECT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests.size(), 1u) << "only the task's own";
}

} // namespace
} // namespace quorvel::test
