// The one place through which the program shows message boxes, error boxes and beeps, so tests can
// read and answer them without a person. Main thread only.
#pragma once

#include <QString>

namespace quorvel {

enum class BeepKind { Error, Information };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void MessageBeep(BeepKind kind) = 0;
    // A message box with the application's title and one OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The application's default error box (file and ini errors, start-up failures).
    virtual void ErrorBox(const QString& text) = 0;
    // A warning box with a caption of its own and no owner window.
    virtual void Warning(const QString& caption, const QString& text) = 0;
};

Dialogs& AppDialogs();
// Replaces the dialogs (tests); nullptr restores the real ones.
void SetAppDialogs(Dialogs* dialogs);

} // namespace quorvel
