#include "ui/file_commands.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBlock>
#include <QToolButton>
#include <QWidget>

#include "document/examples.h"
#include "document/program_file.h"
#include "language/compiled_command.h"
#include "language/program_source.h"
#include "platform/main_thread.h"
#include "ui/dialogs.h"
#include "ui/program_editor.h"
#include "ui/qstring_utf8.h"
#include "ui/style.h"

namespace quorvel {
namespace {

const QString kFilter           = QStringLiteral("Файлы программ Quorvel(*.txt)");
const QString kNewProgramHeader = QStringLiteral("//------- программа Quorvel -------");
// Short enough for the message field.
const QString kUtf8FileText = QStringLiteral("файл был в UTF-8: запись в CP1251, CR LF");

QString DirectoryOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

} // namespace

// After New, Open and Save: the events the change left behind run first, then the message field clears.
void FileCommands::AcceptTextAsSaved() {
    ProcessMessages();
    w.clearMessage();
}

bool FileCommands::HasUnsavedChanges() const {
    return w.document.Unsaved(w.editor.ScreenText());
}

// Before the text is replaced or the window closes: true when it may go (nothing unsaved, saved now,
// or given up by the user); false leaves everything as it was.
bool FileCommands::MayDiscardText() {
    if (!w.document.HasWorkToLose(w.editor.ScreenText())) return true;
    switch (AppDialogs().AskSaveChanges(
        QStringLiteral("Сохранить изменения в %1?").arg(QString::fromStdString(w.document.Name())))) {
    case SaveChoice::Save:
        return SaveProgram();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

void FileCommands::New() {
    if (w.consoleMode() || !MayDiscardText()) return;
    w.editor.clear();
    w.editor.appendPlainText(kNewProgramHeader);
    // The caret on a line of its own under the header: what is typed first must not join the remark,
    // where the check would find nothing wrong and the board would never see it.
    w.editor.appendPlainText(QString());
    w.editor.moveCursor(QTextCursor::End);
    AcceptTextAsSaved();
    w.document.MadeNew(w.editor.ScreenText());
    UpdateTitle();
    ProcessMessages();
}

void FileCommands::Open() {
    if (w.consoleMode() || !MayDiscardText()) return;
    const std::optional<QString> chosen =
        AppDialogs().OpenFileName({QStringLiteral("Открыть файл с программой..."),
                                   kFilter,
                                   QString::fromStdString(w.document.SaveFileName()),
                                   DirectoryOf(QString::fromStdString(w.document.OpenFileName())),
                                   {},
                                   false});
    if (!chosen) return;
    w.document.OpenChosen(chosen->toStdString());

    // A file that cannot be read leaves the editor's text as it was. Anything larger than the limit is
    // no program, and loading it would hold up the window and the link.
    const ProgramFileRead read =
        ReadProgramFile(QFile::encodeName(*chosen).toStdString(), FileEncoding::Detect);
    switch (read.status) {
    case FileReadStatus::Read:
        break;
    case FileReadStatus::Failed:
        AppDialogs().ErrorBox(QStringLiteral("Cannot open file %1").arg(*chosen));
        return;
    case FileReadStatus::TooLarge:
        AppDialogs().ShowMessage(QStringLiteral("Файл %1 больше %2 байт: это не программа Quorvel.")
                                     .arg(*chosen)
                                     .arg(static_cast<qint64>(kMaxProgramFileBytes)));
        return;
    }
    w.editor.setPlainText(QString::fromStdString(read.file.Text()));
    AcceptTextAsSaved();
    // A UTF-8 file differs from what Save writes, so the text has something to save.
    w.document.Opened(w.editor.ScreenText(), read.file.utf8);
    UpdateTitle();
    if (read.file.utf8) w.note(kUtf8FileText);
    w.print.setEnabled(true);
}

// The menu under the button, for the key as well: a learner sees where the examples come from.
void FileCommands::Examples() {
    if (w.consoleMode() || choosingExample) return;
    QStringList titles;
    for (const ExampleProgram& example : ExamplePrograms()) titles << ToQString(example.title);
    choosingExample = true; // the menu's own loop takes the keys meanwhile, Ctrl+E too
    const std::optional<int> chosen =
        AppDialogs().ChooseFromMenu(titles, w.examples.mapToGlobal(QPoint(0, w.examples.height())));
    choosingExample = false;
    if (chosen && *chosen >= 0 && *chosen < static_cast<int>(ExamplePrograms().size()))
        OpenExample(ExamplePrograms()[static_cast<std::size_t>(*chosen)]);
}

// Read first: an example that is not there asks nothing. Then the question New asks, and the text as
// new work that Save writes to a file of the user's choosing, never over the example.
void FileCommands::OpenExample(const ExampleProgram& example) {
    const ProgramFileRead read = ReadExample(w.environment.Examples(), example);
    if (read.status != FileReadStatus::Read) {
        const std::string path = w.environment.Examples() + std::string(example.file);
        AppDialogs().ErrorBox(QStringLiteral("Cannot open file %1").arg(QFile::decodeName(path.c_str())));
        return;
    }
    OpenAsNewWork(QString::fromStdString(read.file.Text()), std::string(example.title));
}

bool FileCommands::OpenAsNewWork(const QString& text, const std::string& title) {
    if (!MayDiscardText()) return false;
    w.editor.setPlainText(text);
    AcceptTextAsSaved();
    w.document.OpenedExample(w.editor.ScreenText(), title);
    UpdateTitle();
    return true;
}

void FileCommands::Save() {
    if (!w.consoleMode()) SaveProgram();
}

// Save proposes the file the text came from (its folder and name), or the default name for a program
// that has none.
bool FileCommands::SaveProgram() {
    const QString proposed = QString::fromStdString(w.document.SaveProposal());
    const std::optional<QString> chosen =
        AppDialogs().SaveFileName({QStringLiteral("Сохранить программу..."), kFilter, proposed,
                                   DirectoryOf(proposed), QStringLiteral("txt"), true});
    if (!chosen) return false;
    const QString saveFileName = *chosen;
    w.document.SaveChosen(saveFileName.toStdString());

    // The editor's lines as they are (a block's text keeps what the whole text would turn into blanks).
    std::vector<std::string> lines;
    for (QTextBlock block = w.editor.document()->begin(); block.isValid(); block = block.next())
        lines.push_back(block.text().toStdString());
    const EncodedProgramFile encoded = EncodeProgramFile(lines);
    if (encoded.invalidLine != 0) {
        AppDialogs().ShowMessage(QString::asprintf("[стр.%3i] ", static_cast<int>(encoded.invalidLine)) +
                                 ToQString(kInvalidCharacterText));
        return false;
    }
    const QByteArray bytes(encoded.bytes.data(), static_cast<qsizetype>(encoded.bytes.size()));

    // Through a temporary file renamed over the target, so a failed save never destroys the old file.
    // A link is written through to the file it names; a read-only file is refused as before.
    const QFileInfo target(saveFileName);
    const QString path = target.exists() ? target.canonicalFilePath() : saveFileName;
    QSaveFile file(path);
    const bool readOnly = target.exists() && !(QFile::permissions(path) & QFileDevice::WriteOwner);
    if (readOnly || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        AppDialogs().ErrorBox(QStringLiteral("Cannot create file %1").arg(saveFileName));
        return false;
    }
    AcceptTextAsSaved();
    w.document.Saved(w.editor.ScreenText());
    UpdateTitle();
    w.print.setEnabled(true);
    return true;
}

void FileCommands::Print() {
    if (w.consoleMode()) return;
    const QString printName = QString::fromStdString(w.document.PrintName());
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(printName).fileName());
    // Printing to a file proposes the program files' folder, not whatever folder the program was
    // started in. The name makes the printer a PDF one; a machine with a printer keeps it as the
    // default, and the name waits for the dialog's file choice.
    const QPrinter::OutputFormat format = printer.outputFormat();
    printer.setOutputFileName(QString::fromStdString(w.environment.Programs()) +
                              QFileInfo(printName).completeBaseName() + QStringLiteral(".pdf"));
    if (format == QPrinter::NativeFormat) printer.setOutputFormat(QPrinter::NativeFormat);
    if (!AppDialogs().ChoosePrinter(printer)) return;
    QStringList lines;
    for (QTextBlock block = w.editor.document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    PrintProgram(printer, lines, QFileInfo(printName).fileName());
}

void FileCommands::UpdateTitle() {
    const bool unsaved = HasUnsavedChanges();
    w.window.setWindowTitle(kAppTitle + QStringLiteral(" — ") + QString::fromStdString(w.document.Name()) +
                            (unsaved ? QStringLiteral(" *") : QString()));
    // A program without a file of its own can always be saved; one with a file when it changed.
    w.save.setEnabled(unsaved || !w.document.HasFile());
}

void FileCommands::OfferRecovery(const std::function<bool()>& closing) {
    const std::optional<RecoveredWork> work = w.document.ReadRecovery();
    if (!work) return;
    const QString belongsTo = QString::fromStdString(work->file);
    const bool restore      = AppDialogs().AskYesNo(
             belongsTo.isEmpty() ? QStringLiteral("Восстановить несохранённую программу?")
                                 : QStringLiteral("Восстановить несохранённую программу %1?").arg(belongsTo));
    // Stopped while the question was open: nobody chose, so the file stays for the next start.
    if (closing()) return;
    if (restore) {
        w.editor.setPlainText(QString::fromStdString(work->text));
        w.document.Recovered(*work);
        UpdateTitle();
    }
    w.document.RemoveRecovery();
}

bool PrintProgram(QPrinter& printer, const QStringList& lines, const QString& name) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    const int lineHeight   = metrics.lineSpacing();
    const QRect area       = painter.viewport();
    const int headerHeight = 2 * lineHeight;
    const int perPage      = std::max(1, (area.height() - headerHeight) / lineHeight);
    const int pages        = std::max(1, static_cast<int>((lines.size() + perPage - 1) / perPage));
    const QString date     = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy"));
    const int numberWidth  = static_cast<int>(QString::number(lines.size()).size());

    for (int page = 0; page < pages; ++page) {
        if (page > 0) printer.newPage();
        painter.drawText(QRect(0, 0, area.width(), lineHeight), Qt::AlignLeft, name);
        painter.drawText(QRect(0, 0, area.width(), lineHeight), Qt::AlignHCenter, date);
        painter.drawText(QRect(0, 0, area.width(), lineHeight), Qt::AlignRight,
                         QStringLiteral("стр. %1 из %2").arg(page + 1).arg(pages));
        painter.drawLine(0, lineHeight + lineHeight / 4, area.width(), lineHeight + lineHeight / 4);
        for (int i = 0; i < perPage; ++i) {
            const int index = page * perPage + i;
            if (index >= lines.size()) break;
            const QString text = QStringLiteral("%1  %2").arg(index + 1, numberWidth).arg(lines[index]);
            painter.drawText(0, headerHeight + i * lineHeight + metrics.ascent(), text);
        }
    }
    return painter.end();
}

} // namespace quorvel
