#include "ui/program_commands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <QWidget>

#include "ui/dialogs.h"
#include "ui/program_editor.h"
#include "ui/qstring_utf8.h"
#include "ui/step_bar.h"
#include "ui/style.h"
#include "ui/upload_dialog.h"

namespace quorvel {

// The notice, a second in which the exchange stalls (the hand-offs held) while the window stays live,
// then the check of the text as it stands: what the user typed meanwhile reaches the editor after it.
void ProgramCommands::Check() {
    if (w.consoleMode() || Checking() || w.busy() || w.session.Busy()) return;
    CheckStarted();
    checkPause.Start(kCheckPauseMs, [this] { CheckNow(); });
}

void ProgramCommands::CheckStarted() {
    checking = true;
    w.editor.MarkErrorLine(0);
    w.aboutProgram(ToQString(kCheckStartedText), colour::clBlack);
}

void ProgramCommands::CheckNow() {
    const QString text = w.editor.toPlainText();
    ShowCheck(w.document.Check(text.toStdString()), text); // the image stands for this text now
}

void ProgramCommands::ShowCheck(const CheckMessage& message, const QString& text) {
    const QColor colour = message.passed ? colour::clGreen : colour::kErrorText;
    w.aboutProgram(QString::fromStdString(message.text), colour);
    // The line the message names, unless the text has changed under the check.
    const bool markLine = message.line > 0 && w.editor.toPlainText() == text;
    if (markLine) w.editor.MarkErrorLine(static_cast<int>(message.line));
    // The advice catches up with the text the check read, so no tooltip of a mended line outlives it.
    w.editor.AdviseNow();
    // Heard, the failed line's advice comes with the outcome: a reader sees no wavy line.
    const QString hint = markLine ? w.editor.HintOf(static_cast<int>(message.line)) : QString();
    w.announce(ToQString(SaidWithHint(message.text, hint.toStdString())));
    // What was typed meanwhile goes in now, while the command keys among it are still dropped (a held
    // F5 would otherwise check again and again).
    auto kept = std::move(keptForAfterTheCheck);
    for (auto& [receiver, event] : kept)
        if (receiver) QApplication::sendEvent(receiver, event.get());
    checking = false;
}

bool ProgramCommands::KeepForAfterTheCheck(QObject* receiver, QEvent* event) {
    if (!(checking && checkPause.Active()) && !run.Checking()) return false;
    const QEvent::Type t = event->type();
    const bool input = t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::MouseButtonPress ||
                       t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick;
    const auto* widget = qobject_cast<QWidget*>(receiver);
    if (!input || !widget || widget->window() != &w.window) return false;
    keptForAfterTheCheck.emplace_back(receiver, event->clone());
    return true;
}

void ProgramCommands::RefuseNotChecked() {
    AppDialogs().MessageBeep(BeepKind::Error);
    AppDialogs().ShowMessage(ToQString(kUploadNotCheckedText));
}

// The image's check first; the session then sends a running program back, judges the link and runs
// the upload, whose dialog shows its memo.
void ProgramCommands::Upload() {
    if (w.consoleMode() || Checking() || w.busy() || w.session.Busy()) return;
    if (w.document.CheckUpload(w.editor.ScreenText()) == UploadCheck::NotChecked) return RefuseNotChecked();
    UploadEvents events = ShownUpload();
    events.done         = [this](UploadOutcome outcome) {
        if (outcome != UploadOutcome::NoLink)
            w.document.UploadEnded(outcome == UploadOutcome::Loaded, w.editor.ScreenText());
        ShowUpload(outcome);
    };
    w.session.Upload(std::move(events));
}

UploadEvents ProgramCommands::ShownUpload() {
    return {.started =
                [this] {
                    w.aboutUpload(ToQString(kUploadStartedText), colour::clBlue);
                    uploadDialog = new TFormLink(&w.window);
                    uploadDialog->setAttribute(Qt::WA_DeleteOnClose);
                    uploadDialog->open();
                },
            .memoLine =
                [this](std::string_view line) {
                    if (uploadDialog) uploadDialog->Add(ToQString(line));
                },
            .done         = [this](UploadOutcome outcome) { ShowUpload(outcome); },
            .dialogPauses = true};
}

// The document has been told already.
void ProgramCommands::ShowUpload(UploadOutcome outcome) {
    if (outcome == UploadOutcome::NoLink) {
        AppDialogs().MessageBeep(BeepKind::Error);
        AppDialogs().ShowMessage(ToQString(kUploadNoLinkText));
        return;
    }
    const bool loaded = outcome == UploadOutcome::Loaded;
    if (uploadDialog) {
        lastUploadMemo = uploadDialog->MemoLines();
        uploadDialog->done(loaded ? QDialog::Accepted : QDialog::Rejected);
    }
    w.stepBar.ApplyBreakpoints(true); // the board took a new image: its marks went with the old one
    const QString said = ToQString(UploadOutcomeText(outcome));
    w.aboutUpload(said, loaded ? colour::clGreen : colour::kErrorText);
    w.announce(said);
}

// The core runs the steps; each is shown as its own key shows it, and the start as its own.
void ProgramCommands::Run() {
    if (w.consoleMode() || Checking() || w.busy() || w.session.Busy()) return;
    run.Start(w.document, {.checkStarted = [this] { CheckStarted(); },
                           .text         = [this] { return w.editor.ScreenText(); },
                           .checked =
                               [this](const CheckMessage& message, const std::string& text) {
                                   ShowCheck(message, QString::fromStdString(text));
                               },
                           .notChecked = [this] { RefuseNotChecked(); },
                           .upload     = ShownUpload(),
                           .starting =
                               [this] {
                                   if (w.runStarts) w.runStarts();
                               },
                           .done = [this](RunOutcome outcome) { ShowRunEnd(outcome); }});
}

void ProgramCommands::ShowRunEnd(RunOutcome outcome) {
    if (outcome != RunOutcome::Started && outcome != RunOutcome::StartFailed) return; // its step said why
    const bool started = outcome == RunOutcome::Started;
    const QString said = ToQString(started ? kRunStartedText : kRunStartFailedText);
    w.aboutUpload(said, started ? colour::clGreen : colour::kErrorText);
    w.announce(said);
}

} // namespace quorvel
