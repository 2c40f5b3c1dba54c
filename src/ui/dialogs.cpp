/*
 * Asks the user through Qt's dialogs and turns each answer into a plain value, with a cancelled
 * one as an empty optional, false or SaveChoice::Cancel. Callers reach them through AppDialogs,
 * which gives the substitute set by SetAppDialogs or else the real ones. KeepDialogHistoryIn
 * changes how later file dialogs are shown, so it has to run before the first of them.
 */
#include "ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTranslator>

#include "ui/style.h"

namespace quorvel {
namespace {

bool qtDialogsOnly = false;

class WidgetDialogs final : public Dialogs {
  public:
    void MessageBeep(BeepKind) override { QApplication::beep(); }
    void ShowMessage(const QString& text) override {
        QMessageBox::information(QApplication::activeWindow(), kAppTitle, text);
    }
    void ErrorBox(const QString& text) override {
        QMessageBox::critical(QApplication::activeWindow(), kAppTitle, text);
    }
    void Warning(const QString& caption, const QString& text) override {
        QMessageBox::warning(nullptr, caption, text);
    }
    std::optional<QString> OpenFileName(const FileDialogRequest& request) override {
        QFileDialog dialog(QApplication::activeWindow(), request.title, request.initialDirectory,
                           request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // AnyFile also accepts a typed name that does not exist, so the caller has to cope with a
        // missing file.
        dialog.setFileMode(QFileDialog::AnyFile);
        return Run(dialog, request);
    }
    std::optional<QString> SaveFileName(const FileDialogRequest& request) override {
        QFileDialog dialog(QApplication::activeWindow(), request.title, request.initialDirectory,
                           request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(request.defaultSuffix);
        // Qt's option is the negative one: with confirmOverwrite false the dialog returns an
        // existing file's name without asking.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        return Run(dialog, request);
    }
    SaveChoice AskSaveChanges(const QString& question) override {
        QMessageBox box(QMessageBox::Question, kAppTitle, question, QMessageBox::NoButton,
                        QApplication::activeWindow());
        QPushButton* save = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        // Escape and closing the window count as this button, and whatever is neither save nor
        // discard ends as Cancel, so changes are given up only by their own button.
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == save) return SaveChoice::Save;
        if (box.clickedButton() == discard) return SaveChoice::Discard;
        return SaveChoice::Cancel;
    }
    bool AskYesNo(const QString& question) override {
        // Closing the box without an answer counts as No.
        return QMessageBox::question(QApplication::activeWindow(), kAppTitle, question,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    std::optional<QString> AskText(const QString& question, const QString& text) override {
        bool ok             = false;
        const QString given = QInputDialog::getText(QApplication::activeWindow(), kAppTitle, question,
                                                    QLineEdit::Normal, text, &ok);
        // ok tells Cancel from an accepted empty line, which comes back as an empty string.
        if (!ok) return std::nullopt;
        return given;
    }
    bool ChoosePrinter(QPrinter& printer) override {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    }
    std::optional<int> ChooseFromMenu(const QStringList& items, const QPoint& at) override {
        QMenu menu(QApplication::activeWindow());
        // The index travels in the action's data, so two items with the same text stay distinct.
        for (int i = 0; i < items.size(); ++i) menu.addAction(items[i])->setData(i);
        const QAction* chosen = menu.exec(at);
        if (!chosen) return std::nullopt;
        return chosen->data().toInt();
    }

  private:
    static std::optional<QString> Run(QFileDialog& dialog, const FileDialogRequest& request) {
        dialog.setOption(QFileDialog::DontUseNativeDialog, qtDialogsOnly);
        // Only the name is passed on: /a/b.txt becomes b.txt, so the proposal does not lead the
        // dialog away from initialDirectory.
        dialog.selectFile(QFileInfo(request.proposedName).fileName());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front();
    }
};

Dialogs* current = nullptr;

} // namespace

bool InstallQtTranslations() {
    // The application object becomes the owner, so it must exist by now; an installed translator
    // has to live as long as its texts are used.
    auto* translator = new QTranslator(qApp);
    // For Russian the file name is put together as qtbase_ru.
    if (!translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

// The new path holds only for QSettings objects created after this call.
void KeepDialogHistoryIn(const QString& folder) {
    // On this system the native format is the ini format; both, so neither finds the home folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    qtDialogsOnly = true;
}

Dialogs& AppDialogs() {
    static WidgetDialogs real;
    return current ? *current : real;
}

// The caller keeps ownership and must call this again, with nullptr or another object, before
// destroying the substitute; otherwise AppDialogs would return a dangling reference.
void SetAppDialogs(Dialogs* dialogs) {
    current = dialogs;
}

} // namespace quorvel
