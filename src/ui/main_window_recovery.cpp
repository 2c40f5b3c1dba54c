// The title that names the program's file, and the recovery file that keeps unsaved work when the
// program is stopped by a signal or dies.
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QToolButton>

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

// UTF-8, so that no character is lost whatever CP1251 can hold; CR LF as the program's files have.
// Written whole to a temporary file and renamed over the old one.
QString TMainForm::WriteRecoveryFile() {
    QString text = edit->toPlainText();
    text.replace('\n', QStringLiteral("\r\n"));
    const QByteArray bytes = text.toUtf8() + "\r\n";
    QSaveFile file(RecoveryPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) return {};
    return RecoveryPath();
}

void TMainForm::RemoveRecoveryFile() {
    QFile::remove(RecoveryPath());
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
    offeringRecovery   = true;
    const bool restore = AppDialogs().AskYesNo(QStringLiteral("Восстановить несохранённую программу?"));
    offeringRecovery   = false;
    // Stopped while the question was open: nobody chose, so the file stays for the next start.
    if (closeWanted) {
        CloseIfWanted();
        return;
    }
    if (restore) {
        // The recovered text is new work: unsaved, without a file, its image not checked.
        edit->setPlainText(text);
        currentFile.clear();
        program.imageWordCount = 0;
        UpdateTitle();
    }
    RemoveRecoveryFile();
}

} // namespace quorvel
