// Program files: new, open, the examples, save and print. The files' form, their reading and their
// bytes are document/program_file.h's, the bookkeeping the document's; here are the dialogs and the
// messages. A file in UTF-8 (as Linux editors write it) is read as such, and Save writes it in the
// program files' form.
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

#include "document/examples.h"
#include "document/program_file.h"
#include "language/compiled_command.h"
#include "language/program_source.h"
#include "platform/main_thread.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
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

std::string TMainForm::ScreenText() const {
    return edit->toPlainText().toStdString();
}

// After New, Open and Save: the events the change left behind run first, then the message field clears.
void TMainForm::AcceptTextAsSaved() {
    ProcessMessages();
    ClearMessage();
}

// The name the program is known by: its file's, or the default name while it has none.
QString TMainForm::ProgramName() const {
    return QString::fromStdString(document.Name());
}

bool TMainForm::HasUnsavedChanges() const {
    return document.Unsaved(ScreenText());
}

// Before the text is replaced or the window closes: true when it may go (nothing unsaved, saved now,
// or given up by the user); false leaves everything as it was.
bool TMainForm::MayDiscardText() {
    if (!document.HasWorkToLose(ScreenText())) return true;
    switch (AppDialogs().AskSaveChanges(QStringLiteral("Сохранить изменения в %1?").arg(ProgramName()))) {
    case SaveChoice::Save:
        return SaveProgram();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

void TMainForm::btNewClick() {
    if (consoleMode || !MayDiscardText()) return;
    edit->clear();
    edit->appendPlainText(kNewProgramHeader);
    // The caret on a line of its own under the header: what is typed first must not join the remark,
    // where the check would find nothing wrong and the board would never see it.
    edit->appendPlainText(QString());
    edit->moveCursor(QTextCursor::End);
    AcceptTextAsSaved();
    document.MadeNew(ScreenText());
    UpdateTitle();
    ProcessMessages();
}

void TMainForm::btLoadFromFileClick() {
    if (consoleMode || !MayDiscardText()) return;
    const std::optional<QString> chosen =
        AppDialogs().OpenFileName({QStringLiteral("Открыть файл с программой..."),
                                   kFilter,
                                   QString::fromStdString(document.SaveFileName()),
                                   DirectoryOf(QString::fromStdString(document.OpenFileName())),
                                   {},
                                   false});
    if (!chosen) return;
    document.OpenChosen(chosen->toStdString());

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
    edit->setPlainText(QString::fromStdString(read.file.Text()));
    AcceptTextAsSaved();
    // A UTF-8 file differs from what Save writes, so the text has something to save.
    document.Opened(ScreenText(), read.file.utf8);
    UpdateTitle();
    if (read.file.utf8) ShowMessage(kUtf8FileText, colour::clBlue);
    btPrintFile->setEnabled(true);
}

// The menu under the button, for the key as well: a learner sees where the examples come from.
void TMainForm::btExamplesClick() {
    if (consoleMode || choosingExample) return;
    QStringList titles;
    for (const ExampleProgram& example : ExamplePrograms()) titles << ToQString(example.title);
    choosingExample = true; // the menu's own loop takes the keys meanwhile, Ctrl+E too
    const std::optional<int> chosen =
        AppDialogs().ChooseFromMenu(titles, btExamples->mapToGlobal(QPoint(0, btExamples->height())));
    choosingExample = false;
    if (chosen && *chosen >= 0 && *chosen < static_cast<int>(ExamplePrograms().size()))
        OpenExample(ExamplePrograms()[static_cast<std::size_t>(*chosen)]);
}

// Read first: an example that is not there asks nothing. Then the question New asks, and the text as
// new work that Save writes to a file of the user's choosing, never over the example.
void TMainForm::OpenExample(const ExampleProgram& example) {
    const ProgramFileRead read = ReadExample(environment.Examples(), example);
    if (read.status != FileReadStatus::Read) {
        const std::string path = environment.Examples() + std::string(example.file);
        AppDialogs().ErrorBox(QStringLiteral("Cannot open file %1").arg(QFile::decodeName(path.c_str())));
        return;
    }
    if (!MayDiscardText()) return;
    edit->setPlainText(QString::fromStdString(read.file.Text()));
    AcceptTextAsSaved();
    document.OpenedExample(ScreenText(), std::string(example.title));
    UpdateTitle();
}

void TMainForm::btSaveToFileClick() {
    if (consoleMode) return;
    SaveProgram();
}

// Save proposes the file the text came from (its folder and name), or the default name for a program
// that has none.
bool TMainForm::SaveProgram() {
    const QString proposed = QString::fromStdString(document.SaveProposal());
    const std::optional<QString> chosen =
        AppDialogs().SaveFileName({QStringLiteral("Сохранить программу..."), kFilter, proposed,
                                   DirectoryOf(proposed), QStringLiteral("txt"), true});
    if (!chosen) return false;
    const QString saveFileName = *chosen;
    document.SaveChosen(saveFileName.toStdString());

    // The editor's lines as they are (a block's text keeps what the whole text would turn into blanks).
    std::vector<std::string> lines;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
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
    document.Saved(ScreenText());
    UpdateTitle();
    btPrintFile->setEnabled(true);
    return true;
}

void TMainForm::btPrintFileClick() {
    if (consoleMode) return;
    const QString printName = QString::fromStdString(document.PrintName());
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(printName).fileName());
    // Printing to a file proposes the program files' folder, not whatever folder the program was
    // started in. The name makes the printer a PDF one; a machine with a printer keeps it as the
    // default, and the name waits for the dialog's file choice.
    const QPrinter::OutputFormat format = printer.outputFormat();
    printer.setOutputFileName(QString::fromStdString(environment.Programs()) +
                              QFileInfo(printName).completeBaseName() + QStringLiteral(".pdf"));
    if (format == QPrinter::NativeFormat) printer.setOutputFormat(QPrinter::NativeFormat);
    if (!AppDialogs().ChoosePrinter(printer)) return;
    QStringList lines;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    PrintProgram(printer, lines, QFileInfo(printName).fileName());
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
