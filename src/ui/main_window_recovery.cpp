// The title that names the program's file, and the recovery file that keeps unsaved work when the
// program is stopped by a signal or dies.
//
// The file the work belongs to is kept in a second, small file beside the text: the text file stays
// exactly as it always was (an older copy of the program still reads it), and a header line could be
// taken for a line of the program, which may be anything, a comment included.
#include <QFile>
#include <QPlainTextEdit>
#include <QToolButton>

#include "platform/durable_file.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/style.h"

namespace quorvel {

void TMainForm::UpdateTitle() {
    const bool unsaved = HasUnsavedChanges();
    setWindowTitle(kAppTitle + QStringLiteral(" — ") + ProgramName() +
                   (unsaved ? QStringLiteral(" *") : QString()));
    // A program without a file of its own can always be saved; one with a file when it changed.
    btSaveToFile->setEnabled(unsaved || currentFile.isEmpty());
}

QString TMainForm::RecoveryPath() const {
    return QString::fromStdString(environment.directory) + QString::fromUtf8(kRecoveryFileName);
}

QString TMainForm::RecoveryNamePath() const {
    return QString::fromStdString(environment.directory) + QString::fromUtf8(kRecoveryNameFileName);
}

namespace {

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    return WriteFileDurably(QFile::encodeName(path).toStdString(),
                            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                            ".new");
}

} // namespace

// UTF-8, so that no character is lost whatever CP1251 can hold; CR LF as the program's files have.
// Written whole to a temporary file and renamed over the old one. The name of the text's file (its
// path's bytes, as the system has them) goes beside it; a text without a file has none.
QString TMainForm::WriteRecoveryFile() {
    QString text = edit->toPlainText();
    text.replace('\n', QStringLiteral("\r\n"));
    if (!WriteWhole(RecoveryPath(), text.toUtf8() + "\r\n")) return {};
    // Without its name the text is still offered, as new work: better than not at all.
    if (currentFile.isEmpty())
        QFile::remove(RecoveryNamePath());
    else if (!WriteWhole(RecoveryNamePath(), QFile::encodeName(currentFile)))
        QFile::remove(RecoveryNamePath());
    return RecoveryPath();
}

void TMainForm::RemoveRecoveryFile() {
    QFile::remove(RecoveryPath());
    QFile::remove(RecoveryNamePath());
}

void TMainForm::KeepRecoveryFile() {
    if (HasUnsavedChanges()) WriteRecoveryFile();
}

void TMainForm::OfferRecovery() {
    QFile file(RecoveryPath());
    if (!file.open(QIODevice::ReadOnly)) return;
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith('\n')) text.chop(1);
    QString belongsTo;
    if (QFile name(RecoveryNamePath()); name.open(QIODevice::ReadOnly))
        belongsTo = QFile::decodeName(name.readAll());
    bool restore = false;
    {
        const BusyScope scope(*this, Work::OfferingRecovery);
        restore = AppDialogs().AskYesNo(
            belongsTo.isEmpty() ? QStringLiteral("Восстановить несохранённую программу?")
                                : QStringLiteral("Восстановить несохранённую программу %1?").arg(belongsTo));
    }
    // Stopped while the question was open: nobody chose, so the file stays for the next start.
    if (closeWanted) return;
    if (restore) {
        // The recovered text is unsaved work on its file (or new work without one), its image not
        // checked: Save proposes that file, as after opening it.
        edit->setPlainText(text);
        currentFile = belongsTo;
        if (!belongsTo.isEmpty()) openFileName = printName = belongsTo;
        program.imageWordCount = 0;
        UpdateTitle();
    }
    RemoveRecoveryFile();
}

} // namespace quorvel
