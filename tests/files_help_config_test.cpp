// Program files and printing, the settings dialog, the help windows and the about box.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QPrinter>
#include <QDialog>
#include <QGroupBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/examples.h"
#include "settings/settings.h"
#include "language/program_source.h"
#include "ui/about_window.h"
#include "language/help_pages.h"
#include "ui/qstring_utf8.h"
#include "ui/settings_dialog.h"
#include "ui/command_help_window.h"
#include "ui/dialogs.h"
#include "ui/step_bar.h"
#include "ui/console_help_window.h"
#include "ui/docking.h"
#include "platform/cp1251.h"
#include "ui/main_window.h"
#include "ui/style.h"
#include "ui/virtual_board_window.h"
#include "board/virtual_board.h"
#include "ui_harness.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// These windows run on the built-in virtual board.
class Window : public WindowTest {
protected:
    std::string PortName() const override { return "VIRTUAL"; }

    std::string Path(const std::string& name) const { return directory->Path() + name; }
    QString QPath(const std::string& name) const { return QString::fromStdString(Path(name)); }
    void Write(const std::string& name, const std::string& bytes) const {
        fs::remove(Path(name));
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    void Open(const std::string& name) {
        dialogs.nextFile = QPath(name);
        form->btLoadFromFileClick();
    }
    void Save(const std::string& name) {
        dialogs.nextFile = QPath(name);
        form->btSaveToFileClick();
    }
    // The next start in the same folder, answering "Да" to the recovery question; true once asked.
    bool RestartAnsweringYes() {
        ownWindow.reset();
        dialogs.Clear();
        dialogs.yes = true;
        ownWindow = std::make_unique<TMainForm>(ProgramEnvironment{directory->Path()});
        form = ownWindow.get();
        form->show();
        return PumpUntil([&] { return !dialogs.questions.empty(); }, 10000);
    }
};

// ---------------------------------------------------------------------------------------------------
// Files

using Files = Window;

TEST_F(Files, NewOpenSaveBytesAndBookkeeping) {
    form->edit->setPlainText("что-то несохранённое");
    dialogs.saveChoice = SaveChoice::Discard;
    form->btNewClick();
    EXPECT_EQ(form->edit->toPlainText(), "//------- программа Quorvel -------\n");
    EXPECT_FALSE(form->HasUnsavedChanges());
    EXPECT_EQ(form->stError->text(), "");
    // The first command typed stands on its own line, where the check finds it and the board runs it.
    form->edit->insertPlainText("порт_7 = вкл"); // where the caret is, as typing puts it
    EXPECT_EQ(form->edit->toPlainText(), "//------- программа Quorvel -------\nпорт_7 = вкл");
    Check(form);
    EXPECT_EQ(form->Program().imageWordCount, 1);

    // CP1251 in, no final line end, one CR before LF dropped.
    Write("a.txt", "\xEF\xEE\xF0\xF2_1 = \xE2\xEA\xEB\r\n\r\n\xEF\xE0\xF3\xE7\xE0");
    form->edit->setPlainText("пауза");
    Check(form);
    ASSERT_EQ(form->Program().imageWordCount, 1);
    Open("a.txt");
    EXPECT_EQ(form->edit->toPlainText(), "порт_1 = вкл\n\nпауза");
    EXPECT_EQ(form->OpenFileName(), QPath("a.txt"));
    EXPECT_FALSE(form->HasUnsavedChanges());
    EXPECT_EQ(form->Program().imageWordCount, 0);
    EXPECT_FALSE(form->btSaveToFile->isEnabled()); // nothing to save until the text changes
    EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0 — a.txt");
    const FileDialogRequest& open = dialogs.fileRequests.back();
    EXPECT_EQ(open.title, "Открыть файл с программой...");
    EXPECT_EQ(open.filter, "Файлы программ Quorvel(*.txt)");

    Check(form);
    ASSERT_EQ(form->Program().imageWordCount, 2);
    Save("b.txt");
    EXPECT_EQ(Bytes(Path("b.txt")), "\xEF\xEE\xF0\xF2_1 = \xE2\xEA\xEB\r\n\r\n\xEF\xE0\xF3\xE7\xE0\r\n");
    EXPECT_EQ(form->SaveFileName(), QPath("b.txt"));
    EXPECT_FALSE(form->btSaveToFile->isEnabled());
    EXPECT_TRUE(form->btPrintFile->isEnabled());
    EXPECT_EQ(form->Program().imageWordCount, 2); // the text has not changed
    const FileDialogRequest& save = dialogs.fileRequests.back();
    EXPECT_EQ(save.title, "Сохранить программу...");
    EXPECT_EQ(save.defaultSuffix, "txt");
    EXPECT_TRUE(save.confirmOverwrite);

    // Open proposes the file last saved; Save the file the text belongs to now, in its own folder.
    dialogs.fileRequests.clear();
    form->btLoadFromFileClick(); // cancelled
    form->btSaveToFileClick();   // cancelled
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[0].proposedName, QPath("b.txt"));
    EXPECT_EQ(dialogs.fileRequests[1].proposedName, QPath("b.txt"));
    EXPECT_EQ(dialogs.fileRequests[0].initialDirectory, QString::fromStdString(fs::path(Path("a.txt")).parent_path().string()));
    // Cancel changed nothing.
    EXPECT_EQ(form->edit->toPlainText(), "порт_1 = вкл\n\nпауза");
    EXPECT_EQ(form->OpenFileName(), QPath("a.txt"));
    EXPECT_EQ(form->SaveFileName(), QPath("b.txt"));
    EXPECT_FALSE(form->btSaveToFile->isEnabled());
}

TEST_F(Files, FailuresKeepTheUsersWork) {
    form->edit->setPlainText("пауза");
    Save("keep.txt");
    const std::string saved = Bytes(Path("keep.txt"));

    // A file that cannot be read: the error box, the text kept, the path taken.
    Open("missing.txt");
    EXPECT_EQ(dialogs.errors.back(), "Cannot open file " + QPath("missing.txt"));
    EXPECT_EQ(form->edit->toPlainText(), "пауза");
    EXPECT_EQ(form->OpenFileName(), QPath("missing.txt"));

    // A read-only target is refused and keeps its bytes.
    form->edit->setPlainText("пауза+");
    ::chmod(Path("keep.txt").c_str(), 0444);
    Save("keep.txt");
    EXPECT_EQ(dialogs.errors.back(), "Cannot create file " + QPath("keep.txt"));
    EXPECT_EQ(Bytes(Path("keep.txt")), saved);
    EXPECT_TRUE(form->btSaveToFile->isEnabled());
    EXPECT_TRUE(form->HasUnsavedChanges());
    ::chmod(Path("keep.txt").c_str(), 0644);

    // A character with no CP1251 form: nothing is written, the line is named.
    form->edit->setPlainText("пауза\nА=1 ☺");
    Save("keep.txt");
    EXPECT_EQ(dialogs.messages.back(), "[стр.  2] ОШИБКА: недопустимый символ");
    EXPECT_EQ(Bytes(Path("keep.txt")), saved);

    // A symbolic link is written through, not replaced.
    form->edit->setPlainText("возврат");
    fs::remove(Path("link.txt"));
    fs::create_symlink(Path("keep.txt"), Path("link.txt"));
    Save("link.txt");
    EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
    EXPECT_EQ(Bytes(Path("keep.txt")), "\xE2\xEE\xE7\xE2\xF0\xE0\xF2\r\n");
}

// New, Open and closing the window ask before unsaved work goes, and each answer does what it says.
TEST_F(Files, UnsavedWorkIsNeverDiscardedWithoutAQuestion) {
    Write("other.txt", "\xEF\xE0\xF3\xE7\xE0"); // пауза
    const struct {
        const char* action;
        SaveChoice answer;
        bool saveDialogAnswered; // the Save dialog, when the answer is Save
        bool textGoes;
    } rows[] = {
        {"new", SaveChoice::Cancel, false, false},   {"new", SaveChoice::Discard, false, true},
        {"new", SaveChoice::Save, false, false},     {"new", SaveChoice::Save, true, true},
        {"open", SaveChoice::Cancel, false, false},  {"open", SaveChoice::Discard, false, true},
        {"open", SaveChoice::Save, false, false},    {"open", SaveChoice::Save, true, false}, // saved, then no file chosen
        {"close", SaveChoice::Cancel, false, false}, {"close", SaveChoice::Save, false, false},
        {"close", SaveChoice::Save, true, true},
    };
    int n = 0;
    for (const auto& row : rows) {
        const std::string what = std::string(row.action) + " answered " + std::to_string(int(row.answer)) +
                                  (row.saveDialogAnswered ? " (saved)" : "");
        const QString text = QString("А=%1").arg(++n);
        form->edit->setPlainText(text);
        dialogs.Clear();
        dialogs.saveChoice = row.answer;
        const std::string saved = "saved" + std::to_string(n) + ".txt";
        if (row.answer == SaveChoice::Save && row.saveDialogAnswered) dialogs.nextFile = QPath(saved);
        bool closed = false;
        if (std::string(row.action) == "new") {
            form->btNewClick();
        } else if (std::string(row.action) == "open") {
            if (row.answer == SaveChoice::Discard) dialogs.nextFile = QPath("other.txt");
            form->btLoadFromFileClick();
        } else {
            closed = CloseWindow(form);
        }
        ASSERT_EQ(dialogs.questions, std::vector<QString>{"Сохранить изменения в прог_0001.txt?"}) << what;
        EXPECT_EQ(form->edit->toPlainText() != text || closed, row.textGoes) << what;
        if (row.answer == SaveChoice::Save && row.saveDialogAnswered) {
            EXPECT_EQ(Bytes(Path(saved)), Utf8ToCp1251(text.toStdString()).bytes + "\r\n") << what;
        }
        if (closed) return; // the last row
        // A fresh program without a file for the next row.
        form->edit->setPlainText("x");
        dialogs.saveChoice = SaveChoice::Discard;
        form->btNewClick();
    }
}

TEST_F(Files, ASavedProgramIsLeftWithoutAQuestion) {
    form->edit->setPlainText("пауза");
    Save("saved.txt");
    EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0 — saved.txt");
    form->edit->appendPlainText("пауза+");
    EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0 — saved.txt *");
    form->edit->undo();
    EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0 — saved.txt");
    dialogs.questions.clear();
    form->btNewClick();
    Open("saved.txt");
    // Save proposes the opened file's own path.
    dialogs.fileRequests.clear();
    form->btSaveToFileClick();
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].proposedName, QPath("saved.txt"));
    EXPECT_EQ(dialogs.fileRequests[0].initialDirectory, QString::fromStdString(fs::path(Path("saved.txt")).parent_path().string()));
    EXPECT_TRUE(CloseWindow(form));
    EXPECT_TRUE(dialogs.questions.empty());
}

// A stop signal closes without a question: the unsaved text goes to the recovery file, exactly, and the
// next start offers it back.
TEST_F(Files, AStopSignalKeepsUnsavedWorkForTheNextStart) {
    const QString text = "порт_1 = вкл\n// ключ — €, ☺\nпауза";
    form->edit->setPlainText(text);
    form->CloseFromSignal();
    EXPECT_TRUE(dialogs.questions.empty()) << dialogs.questions.front().toStdString();
    ASSERT_TRUE(fs::exists(Path(kRecoveryFileName)));
    EXPECT_EQ(Bytes(Path(kRecoveryFileName)),
              "порт_1 = вкл\r\n// ключ — €, ☺\r\nпауза\r\n");

    ASSERT_TRUE(RestartAnsweringYes());
    EXPECT_EQ(dialogs.questions.back(), "Восстановить несохранённую программу?");
    EXPECT_EQ(form->edit->toPlainText(), text);
    EXPECT_TRUE(form->HasUnsavedChanges());
    EXPECT_FALSE(fs::exists(Path(kRecoveryFileName)));
}

class FilesKeptOften : public Window {
protected:
    int RecoveryIntervalMs() const override { return 200; }
};

// While the text has unsaved changes it is written to the recovery file every so often, so a crash or
// a kill -9 leaves it behind; a save removes it.
TEST_F(FilesKeptOften, UnsavedWorkIsKeptWhileTheProgramRuns) {
    form->edit->setPlainText("А=5");
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(Path(kRecoveryFileName)); }, 3000));
    EXPECT_EQ(Bytes(Path(kRecoveryFileName)), "А=5\r\n");
    Save("kept.txt");
    EXPECT_FALSE(fs::exists(Path(kRecoveryFileName)));
    PumpFor(500);
    EXPECT_FALSE(fs::exists(Path(kRecoveryFileName))) << "a saved text is not kept again";
}


// A file a Linux editor wrote (UTF-8, with or without a byte-order mark) opens as its text; the message
// field says so, the text counts as unsaved, and Save writes the program files' CP1251 with CR LF.
TEST_F(Files, AUtf8FileOpensAsTextAndSaveWritesItAsAProgramFile) {
    const std::string text = "// мигалка: «Ёлочка» — №1\nметка_1:\nпорт_1 = вкл\nпауза+\nпереход метка_1";
    for (const bool bom : {false, true}) {
        const std::string name = bom ? "мигалка-bom.txt" : "мигалка.txt";
        Write(name, (bom ? "\xEF\xBB\xBF" : "") + text + "\n");
        dialogs.saveChoice = SaveChoice::Discard;
        Open(name);
        EXPECT_EQ(form->edit->toPlainText(), QString::fromStdString(text)) << name;
        EXPECT_EQ(form->stError->text(), "файл был в UTF-8: запись в CP1251, CR LF") << name;
        EXPECT_EQ(Foreground(form->stError), colour::clBlue) << name;
        EXPECT_LE(form->stError->fontMetrics().horizontalAdvance(form->stError->text()),
                  form->stError->contentsRect().width())
            << "the whole message shows";
        EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0 — " + QString::fromStdString(name) + " *") << name;
        EXPECT_TRUE(form->btSaveToFile->isEnabled()) << name;
        EXPECT_TRUE(form->HasUnsavedChanges()) << name;
        // The change test sees no change: the message stays.
        PumpFor(1200);
        EXPECT_EQ(form->stError->text(), "файл был в UTF-8: запись в CP1251, CR LF") << name;

        dialogs.fileRequests.clear();
        Save(name);
        ASSERT_EQ(dialogs.fileRequests.size(), 1u) << name;
        EXPECT_EQ(dialogs.fileRequests[0].proposedName, QPath(name)) << name;
        std::string expected = Utf8ToCp1251(text).bytes + "\r\n";
        for (std::size_t at = expected.find('\n'); at + 2 < expected.size(); at = expected.find('\n', at + 2))
            expected.insert(at, "\r");
        EXPECT_EQ(Bytes(Path(name)), expected) << name;
        EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0 — " + QString::fromStdString(name)) << name;
        EXPECT_FALSE(form->btSaveToFile->isEnabled()) << name;
        EXPECT_EQ(form->stError->text(), "") << name;

        // Opened again, it is a program file like any other.
        Open(name);
        EXPECT_EQ(form->edit->toPlainText(), QString::fromStdString(text)) << name;
        EXPECT_EQ(form->stError->text(), "") << name;
        EXPECT_FALSE(form->HasUnsavedChanges()) << name;
    }
}

// Killed with unsaved changes to a file: the next start names that file, and after "yes" the title and
// Save follow it.
TEST_F(Files, RecoveredWorkKeepsItsFile) {
    Write("мигалка.txt", Utf8ToCp1251("порт_1 = вкл\r\n").bytes);
    Open("мигалка.txt");
    form->edit->appendPlainText("пауза+");
    form->CloseFromSignal();
    ASSERT_TRUE(fs::exists(Path(kRecoveryFileName)));
    EXPECT_EQ(Bytes(Path(kRecoveryFileName)), "порт_1 = вкл\r\nпауза+\r\n") << "the text file as it always was";
    EXPECT_EQ(Bytes(Path(kRecoveryNameFileName)), Path("мигалка.txt"));

    ASSERT_TRUE(RestartAnsweringYes());
    EXPECT_EQ(dialogs.questions.back(), "Восстановить несохранённую программу " + QPath("мигалка.txt") + "?");
    EXPECT_EQ(form->edit->toPlainText(), "порт_1 = вкл\nпауза+");
    EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0 — мигалка.txt *");
    EXPECT_TRUE(form->btSaveToFile->isEnabled());
    EXPECT_FALSE(fs::exists(Path(kRecoveryFileName)));
    EXPECT_FALSE(fs::exists(Path(kRecoveryNameFileName)));

    // Save proposes the file itself and writes it.
    Save("мигалка.txt");
    EXPECT_EQ(dialogs.fileRequests.back().proposedName, QPath("мигалка.txt"));
    EXPECT_EQ(Bytes(Path("мигалка.txt")), Utf8ToCp1251("порт_1 = вкл\r\nпауза+\r\n").bytes);
    EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0 — мигалка.txt");
}

// A recovery file without a name beside it (a new program, or one an older copy left) is offered as
// new work, as it always was; a stale name never attaches itself to it.
TEST_F(Files, ARecoveryFileWithoutANameIsOfferedAsNewWork) {
    for (const bool newProgram : {true, false}) {
        if (newProgram) {
            // Written by this copy: the name of an earlier file does not stay beside the new text.
            Write(kRecoveryNameFileName, Path("old.txt"));
            form->edit->setPlainText("А=1");
            form->CloseFromSignal();
            EXPECT_FALSE(fs::exists(Path(kRecoveryNameFileName)));
        } else {
            ownWindow.reset();
            Write(kRecoveryFileName, "А=1\r\n");
        }
        ASSERT_TRUE(RestartAnsweringYes()) << newProgram;
        EXPECT_EQ(dialogs.questions.back(), "Восстановить несохранённую программу?") << newProgram;
        EXPECT_EQ(form->edit->toPlainText(), "А=1") << newProgram;
        EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0 — прог_0001.txt *") << newProgram;
        form->btSaveToFileClick(); // cancelled
        EXPECT_EQ(dialogs.fileRequests.back().proposedName, QPath("прог_0001.txt")) << newProgram;
    }
}

// The print dialog's "print to file" proposes a PDF named after the program in the program files'
// folder, not the folder the program was started from.
TEST_F(Files, PrintingToAFileProposesTheProgramFilesFolder) {
    fs::create_directories(Path("elsewhere"));
    form->edit->setPlainText("пауза");
    Save("elsewhere/мигалка.txt");
    form->btPrintFileClick(); // cancelled
    EXPECT_EQ(dialogs.printerFile, QPath("мигалка.pdf"));
}

// A file larger than any program is refused with a message naming it and the limit; one at the limit
// opens. A device that never ends is refused too.
TEST_F(Files, AFileOverTheSizeLimitIsRefusedAndTheTextKept) {
    const std::size_t limit = kMaxProgramFileBytes;
    Write("at-limit.txt", std::string(limit - 7, '\n') + "\xEF\xE0\xF3\xE7\xE0\r\n"); // "пауза"
    Write("over-limit.txt", std::string(limit + 1, ' '));
    const QString refused = QStringLiteral("Файл %1 больше %2 байт: это не программа Quorvel.");
    const struct {
        QString path;
        bool opens;
    } rows[] = {
        {QPath("over-limit.txt"), false},
        {QStringLiteral("/dev/zero"), false},
        {QPath("at-limit.txt"), true},
    };
    dialogs.saveChoice = SaveChoice::Discard; // the edited text before each open may go
    for (const auto& row : rows) {
        form->edit->setPlainText("пауза+");
        dialogs.messages.clear();
        dialogs.nextFile = row.path;
        form->btLoadFromFileClick();
        if (row.opens) {
            EXPECT_TRUE(dialogs.messages.empty()) << row.path.toStdString();
            EXPECT_TRUE(form->edit->toPlainText().endsWith("\nпауза")) << row.path.toStdString();
            EXPECT_EQ(form->edit->document()->blockCount(), static_cast<int>(limit - 6)) << row.path.toStdString();
        } else {
            EXPECT_EQ(dialogs.messages, std::vector<QString>{refused.arg(row.path).arg(limit)}) << row.path.toStdString();
            EXPECT_EQ(form->edit->toPlainText(), "пауза+") << row.path.toStdString();
        }
        EXPECT_TRUE(dialogs.errors.empty()) << row.path.toStdString();
    }
}

// An example opens from its menu (the button or Ctrl+E) as new work: the question New asks comes first,
// the title names the example, and Save asks for a file as for a new program, leaving the example as
// it is.
TEST_F(Files, AnExampleOpensAsNewUnsavedWorkThatSaveAsksANameFor) {
    EXPECT_EQ(form->btExamples->toolTip(), "открыть пример ( Ctrl+E )");
    EXPECT_EQ(form->btExamples->text(), "примеры");
    QStringList titles;
    for (const ExampleProgram& example : ExamplePrograms()) titles << ToQString(example.title);
    const std::size_t light = ExamplePrograms().size() - 1; // the traffic light, the last one
    ASSERT_EQ(ExamplePrograms()[light].file, "10_svetofor.txt");
    const std::string exampleFile = Path("examples/10_svetofor.txt");
    const std::string exampleBytes = Bytes(exampleFile);
    const QString exampleText = QString::fromStdString(ReadExample(Path("examples/"), ExamplePrograms()[light]).file.Text());
    ASSERT_TRUE(exampleText.startsWith("// Светофор\n"));
    const auto ctrlE = [&] { QTest::keyClick(form->edit, Qt::Key_E, Qt::ControlModifier); };

    // The question first; Cancel keeps the text.
    form->edit->setPlainText("А=1");
    dialogs.nextMenuChoice = static_cast<int>(light);
    ctrlE();
    ASSERT_EQ(dialogs.menus, std::vector<QStringList>{titles});
    EXPECT_EQ(dialogs.questions, std::vector<QString>{"Сохранить изменения в прог_0001.txt?"});
    EXPECT_EQ(form->edit->toPlainText(), "А=1");

    // The menu closed without a choice: no question, nothing changes. While it is open the program's
    // keys are the menu's, as a dialog's: no second menu, no check.
    dialogs.Clear();
    dialogs.whileMenuOpen = [&] {
        ctrlE();
        QTest::keyClick(form->edit, Qt::Key_F5);
        Settle(form);
    };
    ctrlE();
    EXPECT_EQ(dialogs.menus.size(), 1u);
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(form->edit->toPlainText(), "А=1");
    EXPECT_EQ(form->Program().imageWordCount, 0) << "no check ran";

    // The button, the text given up: the example as new work, no image of it yet.
    Check(form);
    ASSERT_GT(form->Program().imageWordCount, 0);
    dialogs.Clear();
    dialogs.saveChoice = SaveChoice::Discard;
    dialogs.nextMenuChoice = static_cast<int>(light);
    form->btExamples->click();
    EXPECT_EQ(dialogs.menus.size(), 1u);
    EXPECT_EQ(form->edit->toPlainText(), exampleText);
    EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0 — пример: Светофор *");
    EXPECT_TRUE(form->HasUnsavedChanges());
    EXPECT_TRUE(form->btSaveToFile->isEnabled());
    EXPECT_EQ(form->Program().imageWordCount, 0);
    EXPECT_EQ(form->stError->text(), "");

    // Unchanged, it is nothing to lose: the next example replaces it without a question.
    dialogs.Clear();
    dialogs.nextMenuChoice = 0;
    ctrlE();
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_NE(form->edit->toPlainText(), exampleText);
    dialogs.nextMenuChoice = static_cast<int>(light);
    ctrlE();
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(form->edit->toPlainText(), exampleText);
    // Edited, it is work: the next example asks about it by its title, and Cancel keeps it.
    form->edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->edit, "x");
    dialogs.Clear();
    dialogs.nextMenuChoice = 0;
    ctrlE();
    EXPECT_EQ(dialogs.questions, std::vector<QString>{"Сохранить изменения в пример: Светофор?"});
    EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0 — пример: Светофор *") << "Cancel keeps it";
    QTest::keyClick(form->edit, Qt::Key_Backspace);
    EXPECT_EQ(form->edit->toPlainText(), exampleText);

    // Save proposes the new program's name in the program files' folder, and writes the example's bytes
    // there; the example stays as it was.
    dialogs.Clear();
    form->btSaveToFileClick(); // cancelled
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].proposedName, QPath("прог_0001.txt"));
    EXPECT_EQ(dialogs.fileRequests[0].title, "Сохранить программу...");
    Save("мой_светофор.txt");
    EXPECT_EQ(Bytes(Path("мой_светофор.txt")), exampleBytes);
    EXPECT_EQ(Bytes(exampleFile), exampleBytes);
    EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0 — мой_светофор.txt");
    EXPECT_FALSE(form->HasUnsavedChanges());

    // A held key's repeats show no menu; in console mode neither the key nor the button does.
    dialogs.Clear();
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier, QString(), true);
    QApplication::sendEvent(form->edit, &repeat);
    EXPECT_TRUE(dialogs.menus.empty());
    QTest::keyClick(form->edit, Qt::Key_F10);
    ASSERT_TRUE(form->ConsoleMode());
    QTest::keyClick(form->editConsol, Qt::Key_E, Qt::ControlModifier);
    form->btExamplesClick();
    EXPECT_TRUE(dialogs.menus.empty());
    QTest::keyClick(form->editConsol, Qt::Key_F10);

    // An example that is not there: the error box names its file, and nothing is asked or changed.
    fs::remove(Path("examples/01_porty.txt"));
    form->edit->setPlainText("А=2");
    dialogs.Clear();
    dialogs.nextMenuChoice = 0;
    ctrlE();
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Cannot open file " + QPath("examples/01_porty.txt")});
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(form->edit->toPlainText(), "А=2");
}

// Each example in its turn, by its title: its text whole, as wide as the editor, so that a learner
// reads every remark without scrolling sideways.
TEST_F(Files, EveryExampleOpensWholeWithinTheEditorsWidth) {
    dialogs.saveChoice = SaveChoice::Discard;
    for (std::size_t i = 0; i < ExamplePrograms().size(); ++i) {
        const ExampleProgram& example = ExamplePrograms()[i];
        dialogs.nextMenuChoice = static_cast<int>(i);
        form->btExamples->click();
        const ProgramFileRead read = ReadExample(Path("examples/"), example);
        EXPECT_EQ(form->edit->toPlainText(), QString::fromStdString(read.file.Text())) << example.file;
        EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0 — пример: " + ToQString(example.title) + " *")
            << example.file;
        EXPECT_EQ(form->edit->horizontalScrollBar()->maximum(), 0) << example.file << " is wider than the editor";
    }
}

TEST_F(Files, ConsoleModeGuardsTheFileButtons) {
    form->edit->setPlainText("пауза");
    QTest::keyClick(form->edit, Qt::Key_F10);
    ASSERT_TRUE(form->ConsoleMode());
    dialogs.nextFile = QPath("x.txt");
    dialogs.printToPdf = QPath("x.pdf");
    form->btNewClick();
    form->btLoadFromFileClick();
    form->btSaveToFileClick();
    form->btPrintFileClick();
    EXPECT_TRUE(dialogs.fileRequests.empty());
    EXPECT_FALSE(fs::exists(Path("x.pdf")));
    EXPECT_EQ(form->edit->toPlainText(), "пауза");
}

TEST_F(Files, PrintsToAPdfFileWithTheProgramLines) {
    if (QProcess::execute("pdftotext", {"-v"}) < 0) GTEST_SKIP() << "pdftotext is not installed";
    form->edit->setPlainText("метка_1:\nпорт_1 = вкл\nпереход метка_1");
    Save("print.txt");
    dialogs.printToPdf = QPath("print.pdf");
    form->btPrintFileClick();
    ASSERT_TRUE(fs::exists(Path("print.pdf")));
    QProcess text;
    text.start("pdftotext", {"-layout", QPath("print.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"print\\.txt", "1\\s+метка_1:", "2\\s+порт_1 = вкл", "3\\s+переход метка_1",
                                 "стр\\. 1 из 1"})
        EXPECT_TRUE(out.contains(QRegularExpression(QString::fromUtf8(expected)))) << expected << "\n" << out.toStdString();
}

// A portable copy keeps no history outside its folder: the file dialogs' (Qt's own settings file) goes
// there, and nothing appears in the user's home.
TEST(PortableCopy, TheDialogsKeepTheirHistoryInItsFolder) {
    const fs::path root = fs::temp_directory_path() / ("quorvel-portable-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path home = root / "home", copy = root / "copy";
    fs::create_directories(home);
    fs::create_directories(copy);
    qputenv("HOME", QByteArray(home.c_str()));
    qputenv("XDG_CONFIG_HOME", QByteArray((home / ".config").c_str()));
    // Where Qt would keep them otherwise: the home this test watches.
    ASSERT_TRUE(QSettings(QSettings::UserScope, "QtProject").fileName().startsWith(QString::fromStdString(home.string())));

    KeepDialogHistoryIn(QString::fromStdString(copy.string() + "/"));
    SetAppDialogs(nullptr);
    QTimer closer; // each dialog is closed as soon as it is up
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    closer.start(20);
    const QString folder = QString::fromStdString(copy.string());
    EXPECT_FALSE(AppDialogs().OpenFileName({"Открыть", "Файлы (*.txt)", folder + "/a.txt", folder, {}, false}));
    EXPECT_FALSE(AppDialogs().SaveFileName({"Сохранить", "Файлы (*.txt)", folder + "/a.txt", folder, "txt", true}));
    QPrinter printer;
    EXPECT_FALSE(AppDialogs().ChoosePrinter(printer));
    closer.stop();

    EXPECT_TRUE(fs::exists(copy / "QtProject.conf")) << "the dialogs kept a history";
    std::string written;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home)) written += entry.path().string() + "\n";
    EXPECT_EQ(written, "");
    fs::remove_all(root);
}

// ---------------------------------------------------------------------------------------------------
// Settings dialog

using Settings = Window;

// A mouse move over a widget, delivered as the window system would (no cursor to move here).
void Hover(QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Runs the settings dialog, handing it to act once it is up.
void WithConfig(TMainForm* form, const std::function<void(TFormConfig&)>& act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<TFormConfig*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
        if (dialog->isVisible()) dialog->reject();
    });
    form->btParamClick();
}

// The pupil's name that hand-ins carry: shown as kept, changed and saved as one clean line.
TEST_F(Settings, ThePupilsName) {
    INI_FILE_DATA settings = iniFileData;
    settings.pupilName     = "Петров Пётр";
    SetSettings(settings);
    ASSERT_TRUE(SaveSettings(directory->Path()));
    WithConfig(form, [](TFormConfig& d) {
        EXPECT_EQ(d.edPupilName->text(), "Петров Пётр");
        EXPECT_EQ(d.edPupilName->accessibleName(), "имя ученика");
        d.edPupilName->setText(QStringLiteral("  Ёлкина   Ўля "));
        d.btSave->click();
    });
    EXPECT_EQ(iniFileData.pupilName, "Ёлкина Ўля");
    EXPECT_NE(Bytes(directory->Path() + "Quorvel.ini").find("[PUPIL]\r\nNAME=\xA8\xEB\xEA\xE8\xED\xE0 \xA1\xEB\xFF"),
              std::string::npos);
}

TEST_F(Settings, PortNamesColoursSaveAndCancel) {
    // A name that is none of COM1..COM5 is a sixth item, selected.
    INI_FILE_DATA settings = iniFileData;
    settings.portName = "com1";
    SetSettings(settings);
    ASSERT_TRUE(SaveSettings(directory->Path()));
    WithConfig(form, [](TFormConfig& d) {
        if (const char* shot = std::getenv("QUORVEL_SCREENSHOT_CONFIG")) d.grab().save(shot);
        // VIRTUAL, the machine's devices, COM1..COM5, each with its path as data; then the name.
        const int count = d.cbPortName->count();
        ASSERT_GE(count, 7);
        EXPECT_EQ(d.cbPortName->itemText(0), "VIRTUAL");
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(d.cbPortName->itemText(count - 6 + i), QStringLiteral("COM%1").arg(i + 1));
            EXPECT_EQ(d.cbPortName->itemData(count - 6 + i).toString(), QStringLiteral("COM%1").arg(i + 1));
        }
        EXPECT_EQ(d.cbPortName->currentIndex(), count - 1);
        EXPECT_EQ(d.cbPortName->currentText(), "com1");
        EXPECT_EQ(d.ChosenPortName(), "com1");
        // A chosen device stands for its path; a typed name is taken as typed.
        d.cbPortName->addItem("/dev/ttyUSB0 — USB-Serial Controller (067b:2303)", "/dev/ttyUSB0");
        d.cbPortName->setCurrentIndex(count);
        EXPECT_EQ(d.ChosenPortName(), "/dev/ttyUSB0");
        d.cbPortName->lineEdit()->setText("/dev/ttyUSB1");
        EXPECT_EQ(d.ChosenPortName(), "/dev/ttyUSB1");
        EXPECT_EQ(d.cbPortSpeed->currentText(), "57600");
        EXPECT_FALSE(d.cbPortSpeed->isEnabled());
    });

    // A colour changed, then Cancel: the example showed it, nothing is stored.
    const QColor background = Background(form->edit);
    WithConfig(form, [](TFormConfig& d) {
        d.cbBGcolor->setCurrentIndex(2);
        EXPECT_EQ(Background(d.stExample), colour::clWhite);
        d.btCancel->click();
    });
    EXPECT_EQ(iniFileData.bgColor, 0);
    EXPECT_EQ(Background(form->edit), background);

    // Typed "VIRTUAL" and Save: stored, written, the port reopened on the virtual board.
    WithConfig(form, [](TFormConfig& d) {
        d.cbBGcolor->setCurrentIndex(1);
        d.cbTEXTcolor->setCurrentIndex(3);
        d.cbPortName->lineEdit()->setText("VIRTUAL");
        d.btSave->click();
    });
    EXPECT_EQ(iniFileData.portName, "VIRTUAL");
    EXPECT_NE(Bytes(directory->Path() + "Quorvel.ini").find("PORT_NAME=VIRTUAL"), std::string::npos);
    EXPECT_EQ(form->stBar->stBarPanels[0]->text(), "Порт VIRTUAL - ОК");
    EXPECT_EQ(Background(form->edit), colour::clNavy);
    EXPECT_EQ(Foreground(form->edit), colour::clBlue);
    ASSERT_TRUE(PumpUntil([&] { return form->Link().LinkUp(); }, 3000));
    Settle(form); // the settings wait for the opening to end

    // Save with the same name: written, colours applied, the port left alone.
    form->stBar->stBarPanels[0]->setText("untouched");
    WithConfig(form, [](TFormConfig& d) {
        EXPECT_EQ(d.cbPortName->currentIndex(), 0); // VIRTUAL, selected by its path
        d.cbBGcolor->setCurrentIndex(0);
        d.cbTEXTcolor->setCurrentIndex(4);
        d.btSave->click();
    });
    EXPECT_EQ(form->stBar->stBarPanels[0]->text(), "untouched");
    EXPECT_EQ(Background(form->edit), colour::clBlack);
    EXPECT_EQ(Foreground(form->edit), colour::clWhite);
}

// ---------------------------------------------------------------------------------------------------
// Help windows and the about box

using Help = Window;

TEST_F(Help, EachTopicShowsItsPage) {
    const struct {
        int label;
        const char* inTitle;
    } topics[] = {{2, "основные правила"}, {3, "порт"},      {4, "звук"},      {5, "реле"},
                  {6, "арифметики"},       {7, "сохр_х"},    {8, "пауза"},     {9, "ветвления"},
                  {10, "условий"},         {11, "ключ"},     {12, "кнопка"}};
    THelpForm& help = form->CommandHelp();
    EXPECT_TRUE(help.memMain->toPlainText().isEmpty());
    for (const auto& t : topics) {
        QTest::mouseClick(help.Topic(t.label), Qt::LeftButton);
        QStringList page;
        for (std::string_view line : HelpPage(t.label)) page << ToQString(line);
        EXPECT_EQ(help.memMain->toPlainText(), page.join('\n')) << "Label" << t.label;
        EXPECT_TRUE(help.memMain->document()->firstBlock().text().contains(QString::fromUtf8(t.inTitle)))
            << "Label" << t.label;
    }
    for (const HelpTopic& topic : kHelpTopics) EXPECT_EQ(help.Topic(topic.label)->text(), ToQString(topic.caption));
    QStringList console;
    for (std::string_view line : ConsoleHelpText()) console << ToQString(line);
    EXPECT_EQ(form->ConsoleHelp().Memo1->toPlainText(), console.join('\n'));
    if (const char* shot = std::getenv("QUORVEL_SCREENSHOT_HELP")) {
        QTest::mouseClick(help.Topic(3), Qt::LeftButton);
        help.grab().save(shot);
    }
}

TEST_F(Help, HoverHighlight) {
    THelpForm& help = form->CommandHelp();
    help.show();
    QLabel* sound = help.Topic(4);
    Hover(sound, QPoint(3, 3));
    EXPECT_EQ(Foreground(sound), colour::clRed);
    EXPECT_TRUE(sound->font().underline());
    Hover(help.Label1, QPoint(3, 3)); // out of the panel: still highlighted
    EXPECT_EQ(Foreground(sound), colour::clRed);
    Hover(help.Panel1, QPoint(290, 215));
    EXPECT_EQ(Foreground(sound), colour::clYellow);
    EXPECT_FALSE(sound->font().underline());
    help.hide();
}

TEST_F(Help, ButtonToggleSwapOnF10AndDocking) {
    THelpForm& help = form->CommandHelp();
    THelpConsolForm& consol = form->ConsoleHelp();
    help.hide();
    consol.hide();
    QTest::keyClick(form->edit, Qt::Key_F1);
    EXPECT_TRUE(help.isVisible());
    help.Timer1Timer();
    const QRect screen = form->screen()->availableGeometry();
    OpenWindows open;
    open.board = form->BoardWindow() != nullptr;
    open.help  = true;
    EXPECT_EQ(help.frameGeometry(),
              PlaceWindows(screen, form->frameGeometry(), open, form->Arranger().Sizes(), false).help);
    EXPECT_TRUE(screen.contains(help.frameGeometry()));

    QTest::keyClick(form->edit, Qt::Key_F10);
    EXPECT_TRUE(consol.isVisible());
    EXPECT_FALSE(help.isVisible());
    QTest::keyClick(form->editConsol, Qt::Key_F1); // F1 in the console does what its button does there
    EXPECT_FALSE(consol.isVisible());
    form->btHelpClick(); // the button toggles the console help there
    EXPECT_TRUE(consol.isVisible());
    form->btHelpClick();
    EXPECT_FALSE(consol.isVisible());
    QTest::keyClick(form->editConsol, Qt::Key_F10);
    EXPECT_FALSE(help.isVisible()); // a closed help window stays closed
    form->btHelpClick();
    EXPECT_TRUE(help.isVisible());
    form->btHelpClick();
    EXPECT_FALSE(help.isVisible());
}

TEST_F(Help, AboutClosesOnItsBackgroundOnly) {
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<TFormAbout*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->windowTitle(), "О программе...");
        QTest::mouseClick(about->picture, Qt::LeftButton);
        QTest::mouseClick(about->title, Qt::LeftButton);
        stayedOpen = about->isVisible();
        QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(480, 150));
    });
    QTest::mouseClick(form->CommandHelp().Label1, Qt::LeftButton);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A help window the user moved away stays there until the main window moves; then it docks again.
TEST_F(Help, AMovedHelpWindowStaysUntilTheMainWindowMoves) {
    THelpForm& help = form->CommandHelp();
    form->btHelpClick();
    ASSERT_TRUE(help.isVisible());
    EXPECT_TRUE(help.testAttribute(Qt::WA_ShowWithoutActivating)) << "a help window takes the focus";
    const QPoint docked = help.frameGeometry().topLeft();
    help.move(docked - QPoint(120, 0));
    help.Timer1Timer();
    EXPECT_EQ(help.frameGeometry().topLeft(), docked - QPoint(120, 0));
    form->move(form->frameGeometry().topLeft() + QPoint(0, 20));
    help.Timer1Timer();
    EXPECT_EQ(help.frameGeometry().topLeft(), docked + QPoint(0, 20));
}

// The placement rule knows the windows' parts by their places: they must be where the windows have them.
TEST_F(Help, ThePartsThePlacementKeepsInViewAreTheWindowsOwn) {
    auto area = [](const std::vector<Area>& areas, Cover cover) {
        QRect rect;
        for (const Area& a : areas)
            if (a.cover == cover) rect |= a.rect;
        return rect;
    };
    auto onForm = [&](const QWidget* w) { return QRect(w->mapTo(form, QPoint(0, 0)), w->size()); };
    const std::vector<Area>& main = MainWindowAreas();
    for (const QWidget* button : {form->btNew, form->btLoadFromFile, form->btExamples, form->btSaveToFile,
                                  form->btPrintFile, form->btParam, form->btHelp, form->btTask, form->btCheck,
                                  form->btRun, form->btShare, form->btSend})
        EXPECT_TRUE(area(main, Cover::ToolBar).contains(onForm(button))) << button->toolTip().toStdString();
    // Every button of the bar, the slim ones (the timeline's, the task's, the share's) too, on a place of
    // its own.
    std::vector<const QToolButton*> bar;
    for (const QToolButton* button : form->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (area(main, Cover::ToolBar).contains(onForm(button))) bar.push_back(button);
    EXPECT_EQ(bar.size(), 13u);
    for (std::size_t i = 0; i < bar.size(); ++i)
        for (std::size_t j = i + 1; j < bar.size(); ++j)
            EXPECT_FALSE(bar[i]->geometry().intersects(bar[j]->geometry()))
                << bar[i]->toolTip().toStdString() << " and " << bar[j]->toolTip().toStdString();
    EXPECT_EQ(area(main, Cover::Monitor) | area(main, Cover::RunControl), onForm(form->pnControl));
    for (const QWidget* button : {form->pnControl->btPlay, form->pnControl->btStop, form->pnControl->btBack})
        EXPECT_TRUE(area(main, Cover::RunControl).contains(onForm(button)));
    EXPECT_TRUE(area(main, Cover::MessageField).contains(onForm(form->stError)));
    EXPECT_TRUE(area(main, Cover::MessageField).contains(onForm(form->stNumLine)));
    EXPECT_TRUE(area(main, Cover::MainRest).contains(onForm(form->edit)));
    EXPECT_EQ(area(main, Cover::StepBar), onForm(form->stepBar));
    EXPECT_TRUE(area(MainWindowAreas(true), Cover::Console).contains(onForm(form->editConsol)));

    BoardEmulator emulator;
    TVirtualBoardForm boardWindow(emulator, form);
    for (const QWidget* button : boardWindow.buttons)
        EXPECT_TRUE(area(BoardWindowAreas(), Cover::BoardButtons).contains(button->geometry()));
}

// At its least size the command help keeps every topic on its panel and wraps its page: nothing cut.
TEST_F(Help, TheHelpAtItsLeastSizeCutsNothing) {
    THelpForm& help = form->CommandHelp();
    help.setFixedSize(WindowSizes{}.helpLeast);
    help.show();
    for (int label = 2; label <= 12; ++label)
        EXPECT_TRUE(help.Panel1->contentsRect().contains(help.Topic(label)->geometry()))
            << "Label" << label << " ends at " << help.Topic(label)->geometry().right() << " on a panel "
            << help.Panel1->width() << " wide";
    for (int label = 2; label <= 12; ++label) {
        QTest::mouseClick(help.Topic(label), Qt::LeftButton);
        EXPECT_EQ(help.memMain->horizontalScrollBar()->maximum(), 0) << "Label" << label;
    }
    THelpConsolForm& consol = form->ConsoleHelp();
    consol.setFixedSize(WindowSizes{}.helpLeast);
    consol.show();
    EXPECT_EQ(consol.Memo1->horizontalScrollBar()->maximum(), 0);
    help.hide();
    consol.hide();
}

TEST_F(Help, TheAboutSeparatorStopsShortOfThePicture) {
    TFormAbout about(form);
    int lines = 0;
    for (const QFrame* frame : about.findChildren<QFrame*>()) {
        if (frame->frameShape() != QFrame::HLine) continue;
        ++lines;
        EXPECT_FALSE(frame->geometry().intersects(about.picture->geometry()));
    }
    EXPECT_EQ(lines, 1);
}

TEST_F(Settings, EnterSavesEscapeCancelsAndTheButtonsSayWhatTheyDo) {
    WithConfig(form, [](TFormConfig& d) {
        EXPECT_FALSE(d.btSave->toolTip().isEmpty());
        EXPECT_FALSE(d.btCancel->toolTip().isEmpty());
        d.cbBGcolor->setCurrentIndex(2);
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(iniFileData.bgColor, 0);
    WithConfig(form, [](TFormConfig& d) {
        d.cbBGcolor->setCurrentIndex(2);
        d.cbPortName->lineEdit()->setFocus();
        d.cbPortName->lineEdit()->setText("VIRTUAL");
        QTest::keyClick(d.cbPortName->lineEdit(), Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(iniFileData.bgColor, 2);
    EXPECT_NE(Bytes(directory->Path() + "Quorvel.ini").find("BG_COLOR=2"), std::string::npos);
}

// Text that would be hard to read on its background is named in the dialog, and the choice is kept.
TEST_F(Settings, ColoursOfTooLittleContrastAreNamedAndKept) {
    const struct {
        int background, text;
        const char* warning; // empty: none
    } rows[] = {
        {0, 4, ""},                                                                  // black, white
        {2, 0, ""},                                                                  // white, black
        {1, 1, ""},                                                                  // navy, yellow
        {2, 4, "текст плохо виден на этом фоне: контраст 1.0 : 1, нужно от 4.5 : 1"}, // white, white
        {0, 0, "текст плохо виден на этом фоне: контраст 1.0 : 1, нужно от 4.5 : 1"}, // black, black
        {1, 3, "текст плохо виден на этом фоне: контраст 1.9 : 1, нужно от 4.5 : 1"}, // navy, blue
        {2, 1, "текст плохо виден на этом фоне: контраст 1.1 : 1, нужно от 4.5 : 1"}, // white, yellow
    };
    for (const auto& row : rows) {
        WithConfig(form, [&](TFormConfig& d) {
            d.cbBGcolor->setCurrentIndex(row.background);
            d.cbTEXTcolor->setCurrentIndex(row.text);
            EXPECT_EQ(d.stContrast->text(), row.warning) << row.background << " " << row.text;
            EXPECT_TRUE(d.stContrast->isVisible());
            EXPECT_TRUE(d.rect().contains(d.stContrast->geometry().translated(d.GroupBox1->pos())));
        });
    }
    // White on white, saved: it is the user's choice, and the dialog says so again when it opens.
    WithConfig(form, [](TFormConfig& d) {
        d.cbBGcolor->setCurrentIndex(2);
        d.cbTEXTcolor->setCurrentIndex(4);
        d.btSave->click();
    });
    EXPECT_EQ(iniFileData.bgColor, 2);
    EXPECT_EQ(iniFileData.txtColor, 4);
    EXPECT_EQ(Background(form->edit), colour::clWhite);
    WithConfig(form, [](TFormConfig& d) { EXPECT_FALSE(d.stContrast->text().isEmpty()); });
}

// ---------------------------------------------------------------------------------------------------
// The virtual board

using VirtualBoardRun = Window;

TEST_F(VirtualBoardRun, AProgramFromTheEditorRunsAndTheBoardWindowSteersIt) {
    ASSERT_TRUE(form->BoardWindow());
    ASSERT_TRUE(PumpUntil([&] { return form->Link().LinkUp(); }, 3000));
    TVirtualBoardForm& window = *form->BoardWindow();
    window.Dock();
    EXPECT_EQ(window.frameGeometry().topLeft(), DockedPosition(form->frameGeometry(), window.frameGeometry().size(),
                                                               DockSide::Left, form->screen()->availableGeometry()));

    form->edit->setPlainText("метка_1:\nесли кн_1==вкл тогда порт_1 = вкл\nесли кн_1==выкл тогда порт_1 = выкл\n"
                             "А=А+1\nпауза+\nпереход метка_1");
    QTest::keyClick(form->edit, Qt::Key_F5);
    Settle(form);
    ASSERT_EQ(form->stError->text(), "  >>> без ошибок");
    QTest::keyClick(form->edit, Qt::Key_F8);
    Settle(form);
    ASSERT_EQ(form->stError->text(), "загрузка программы...ОК");
    BoardEmulator& emulator = form->Board().emulator;
    ASSERT_EQ(emulator.Program().size(), 7u);
    form->pnControl->btPlay->click();
    ASSERT_TRUE(PumpUntil([&] { return emulator.State().a >= 3; }, 6000)) // it runs, a word every 0.1 s
        << "run state " << int(emulator.State().runState) << ", step " << emulator.State().step << ", А "
        << int(emulator.State().a) << ", last requests " << ::testing::PrintToString([&] {
               std::vector<int> codes = Requests(form->Board().trace);
               return std::vector<int>(codes.end() - std::min<std::ptrdiff_t>(8, std::ssize(codes)), codes.end());
           }());
    EXPECT_TRUE(PumpUntil([&] { return form->pnControl->stVarA->text().toInt() >= 3; }, 1000)); // the monitor follows

    QTest::mousePress(window.buttons[0], Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return emulator.State().ports[0] == 0xFF; }, 1000));
    EXPECT_TRUE(PumpUntil([&] { return form->pnControl->stP[0]->text() == "11111111"; }, 1000));
    EXPECT_TRUE(PumpUntil([&] { return window.Shown().ports[0] == 0xFF; }, 1000));
    if (const char* shot = std::getenv("QUORVEL_SCREENSHOT_BOARD")) window.grab().save(shot);
    QTest::mouseRelease(window.buttons[0], Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return emulator.State().ports[0] == 0x00; }, 1000));

    QTest::keyPress(&window, Qt::Key_1); // the keys 1-4 hold the buttons too
    EXPECT_TRUE(PumpUntil([&] { return emulator.State().ports[0] == 0xFF; }, 1000));
    QTest::keyRelease(&window, Qt::Key_1);
    EXPECT_TRUE(PumpUntil([&] { return emulator.State().ports[0] == 0x00; }, 1000));

    // Another port: the window closes; back on the virtual board it returns.
    INI_FILE_DATA settings = iniFileData;
    settings.portName = "/nonexistent/tty";
    SetSettings(settings);
    OpenPort(form, iniFileData.portName);
    EXPECT_FALSE(form->BoardWindow());
    settings.portName = "VIRTUAL";
    SetSettings(settings);
    OpenPort(form, "VIRTUAL");
    EXPECT_TRUE(form->BoardWindow());
}

} // namespace
} // namespace quorvel::test
