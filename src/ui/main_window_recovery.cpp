// The title that names the program's file, and the question that offers back the work a recovery file
// kept when the program was stopped by a signal or died. What the recovery file holds and when it is
// written are the document's.
#include <QToolButton>

#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/program_editor.h"
#include "ui/style.h"

namespace quorvel {

void TMainForm::UpdateTitle() {
    const bool unsaved = HasUnsavedChanges();
    setWindowTitle(kAppTitle + QStringLiteral(" — ") + ProgramName() +
                   (unsaved ? QStringLiteral(" *") : QString()));
    // A program without a file of its own can always be saved; one with a file when it changed.
    btSaveToFile->setEnabled(unsaved || !document.HasFile());
}

void TMainForm::OfferRecovery() {
    const std::optional<RecoveredWork> work = document.ReadRecovery();
    if (!work) return;
    const QString belongsTo = QString::fromStdString(work->file);
    const bool restore      = AppDialogs().AskYesNo(
             belongsTo.isEmpty() ? QStringLiteral("Восстановить несохранённую программу?")
                                 : QStringLiteral("Восстановить несохранённую программу %1?").arg(belongsTo));
    // Stopped while the question was open: nobody chose, so the file stays for the next start.
    if (closing) return;
    if (restore) {
        edit->setPlainText(QString::fromStdString(work->text));
        document.Recovered(*work);
        UpdateTitle();
    }
    document.RemoveRecovery();
}

} // namespace quorvel
