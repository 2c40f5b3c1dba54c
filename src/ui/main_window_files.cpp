// Program files: new, open, save and print. Files are CP1251 text without a byte-order mark; lines
// are read as quorvel-check reads them and written each with CR LF. A file in UTF-8 (as Linux editors
// write it) is read as such, and Save writes it in the program files' form.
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

#include "language/compiled_command.h"
#include "language/program_lines.h"
#include "language/program_source.h"
#include "platform/cp1251.h"
#include "platform/main_thread.h"
#include "platform/text_encoding.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/style.h"

namespace quorvel {
namespace {

const QString kFilter                 = QStringLiteral("Файлы программ Quorvel(*.txt)");
const QString kNewProgramHeader       = QStringLiteral("//------- программа Quorvel -------");
const char* const kDefaultProgramName = "прог_0001.txt";
// Short enough for the message field.
const QString kUtf8FileText = QStringLiteral("файл был в UTF-8: запись в CP1251, CR LF");

QString DirectoryOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

} // namespace

// After New, Open and Save: the text in the editor is the one in the file (or the new one), seen as is.
void TMainForm::AcceptTextAsSaved(const QString& file) {
    ProcessMessages();
    savedText       = edit->toPlainText();
    knownText       = savedText;
    currentFile     = file;
    fileIsNotCp1251 = false;
    stError->setText(QString());
    RemoveRecoveryFile(); // the work is in its file now, or was given up on purpose
    UpdateTitle();
}

// The name the program is known by: its file's, or the default name while it has none.
QString TMainForm::ProgramName() const {
    return QFileInfo(currentFile.isEmpty() ? DefaultProgramPath() : currentFile).fileName();
}

QString TMainForm::DefaultProgramPath() const {
    return QString::fromStdString(environment.Programs()) + QString::fromUtf8(kDefaultProgramName);
}

bool TMainForm::HasUnsavedChanges() const {
    return fileIsNotCp1251 || edit->toPlainText() != savedText;
}

// Before the text is replaced or the window closes: true when it may go (nothing unsaved, saved now,
// or given up by the user); false leaves everything as it was.
bool TMainForm::MayDiscardText() {
    if (!HasUnsavedChanges()) return true;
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
    AcceptTextAsSaved(QString());
    program.imageWordCount = 0;
    ProcessMessages();
}

void TMainForm::btLoadFromFileClick() {
    if (consoleMode || !MayDiscardText()) return;
    const std::optional<QString> chosen =
        AppDialogs().OpenFileName({QStringLiteral("Открыть файл с программой..."),
                                   kFilter,
                                   saveFileName,
                                   DirectoryOf(openFileName),
                                   {},
                                   false});
    if (!chosen) return;
    openFileName = *chosen;

    // A file that cannot be read leaves the editor's text as it was.
    QFile file(openFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        AppDialogs().ErrorBox(QStringLiteral("Cannot open file %1").arg(openFileName));
        return;
    }
    // Anything larger is no program, and loading it would hold up the window and the link; the size
    // is checked again on what was read, since a file may grow while it is read.
    const auto limit       = static_cast<qint64>(kMaxProgramFileBytes);
    const QByteArray bytes = file.size() > limit ? QByteArray() : file.read(limit + 1);
    if (file.size() > limit || bytes.size() > limit) {
        AppDialogs().ShowMessage(
            QStringLiteral("Файл %1 больше %2 байт: это не программа Quorvel.").arg(openFileName).arg(limit));
        return;
    }
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const bool utf8 = DetectTextEncoding(all) == TextEncoding::Utf8;
    QStringList lines;
    for (const std::string& line : SplitProgramLines(utf8 ? WithoutByteOrderMark(all) : all))
        lines << QString::fromStdString(utf8 ? line : Cp1251ToUtf8(line));
    edit->setPlainText(lines.join('\n'));
    printName = openFileName;
    AcceptTextAsSaved(openFileName);
    if (utf8) {
        // What Save writes differs from the file on disk, so the text has something to save.
        fileIsNotCp1251 = true;
        UpdateTitle();
        ShowMessage(kUtf8FileText, colour::clBlue);
    }
    btPrintFile->setEnabled(true);
    program.imageWordCount = 0;
}

void TMainForm::btSaveToFileClick() {
    if (consoleMode) return;
    SaveProgram();
}

// Save proposes the file the text came from (its folder and name), or the default name for a program
// that has none.
bool TMainForm::SaveProgram() {
    const QString proposed = currentFile.isEmpty() ? DefaultProgramPath() : currentFile;
    const std::optional<QString> chosen =
        AppDialogs().SaveFileName({QStringLiteral("Сохранить программу..."), kFilter, proposed,
                                   DirectoryOf(proposed), QStringLiteral("txt"), true});
    if (!chosen) return false;
    saveFileName = *chosen;

    QByteArray bytes;
    int number = 0;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        ++number;
        const Cp1251Encoding encoded = Utf8ToCp1251(block.text().toStdString());
        if (encoded.invalid) {
            // Written as some other character, the line would say something else on the board.
            AppDialogs().ShowMessage(QString::asprintf("[стр.%3i] ", number) +
                                     QString::fromUtf8(kInvalidCharacterText.data(),
                                                       static_cast<int>(kInvalidCharacterText.size())));
            return false;
        }
        bytes.append(encoded.bytes.data(), static_cast<qsizetype>(encoded.bytes.size()));
        bytes.append("\r\n");
    }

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
    printName = saveFileName;
    AcceptTextAsSaved(saveFileName);
    btPrintFile->setEnabled(true);
    return true;
}

void TMainForm::btPrintFileClick() {
    if (consoleMode) return;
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
