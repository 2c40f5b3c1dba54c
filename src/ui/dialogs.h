// The one place through which the program shows message boxes, error boxes and beeps, so tests can
// read and answer them without a person. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QPoint;
class QPrinter;

namespace quorvel {

enum class BeepKind { Error, Information };

// The answers to "save the changes?".
enum class SaveChoice { Save, Discard, Cancel };

// What a file dialog is asked to show.
struct FileDialogRequest {
    QString title;
    QString filter;
    QString proposedName;
    QString initialDirectory;
    QString defaultSuffix;         // save only
    bool confirmOverwrite = false; // save only
};

class Dialogs {
  public:
    virtual ~Dialogs()                      = default;
    virtual void MessageBeep(BeepKind kind) = 0;
    // A message box with the application's title and one OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The application's default error box (file and ini errors, start-up failures).
    virtual void ErrorBox(const QString& text) = 0;
    // A warning box with a caption of its own and no owner window.
    virtual void Warning(const QString& caption, const QString& text) = 0;
    // The chosen full path, or nothing on Cancel.
    virtual std::optional<QString> OpenFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> SaveFileName(const FileDialogRequest& request) = 0;
    // "Сохранить" / "Не сохранять" / "Отмена"; closing the box is Cancel.
    virtual SaveChoice AskSaveChanges(const QString& question) = 0;
    // Yes or No.
    virtual bool AskYesNo(const QString& question) = 0;
    // A line of text asked for, starting from text; nothing on Cancel.
    virtual std::optional<QString> AskText(const QString& question, const QString& text) = 0;
    // Lets the user set up the printer; false on Cancel.
    virtual bool ChoosePrinter(QPrinter& printer) = 0;
    // A menu of items at a point of the screen: the index of the chosen one, or nothing when it closed
    // without a choice.
    virtual std::optional<int> ChooseFromMenu(const QStringList& items, const QPoint& at) = 0;
};

// Loads Qt's own Russian texts, so the standard dialogs and buttons speak the program's language.
// False when the translation is not installed (the dialogs then speak English).
bool InstallQtTranslations();

// A portable copy keeps nothing outside its folder: Qt's own settings, where its file dialogs keep
// their history (QtProject.conf), go to folder too, and the file dialogs are Qt's own, since a
// desktop's native dialog keeps a history of its own in the user's home.
void KeepDialogHistoryIn(const QString& folder);

Dialogs& AppDialogs();
// Replaces the dialogs (tests); nullptr restores the real ones.
void SetAppDialogs(Dialogs* dialogs);

} // namespace quorvel
