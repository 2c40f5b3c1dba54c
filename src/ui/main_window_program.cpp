// The program check (F5) and the upload (F8).
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include "ui/main_window.h"
#include "ui/qstring_utf8.h"
#include "ui/step_bar.h"
#include "ui/style.h"
#include "ui/upload_dialog.h"

namespace quorvel {
namespace {

constexpr int kCheckPauseMs = 1000;

} // namespace

// The notice, a second in which the exchange stalls (the hand-offs held) while the window stays live,
// then the check of the text as it stands: what the user typed meanwhile reaches the editor after it.
void TMainForm::btCheckClick() {
    if (consoleMode || ProgramBusy()) return;
    checking = true;
    edit->MarkErrorLine(0);
    ShowMessage(ToQString(kCheckStartedText), colour::clBlack, MessageAbout::Program);
    checkPause.Start(kCheckPauseMs, [this] {
        const QString text         = edit->toPlainText();
        const CheckMessage message = document.Check(text.toStdString()); // the image stands for this text now
        const QColor colour        = message.passed ? colour::clGreen : colour::kErrorText;
        ShowMessage(QString::fromStdString(message.text), colour, MessageAbout::Program);
        // The line the message names, unless the text has changed under the check.
        const bool markLine = message.line > 0 && edit->toPlainText() == text;
        if (markLine) edit->MarkErrorLine(static_cast<int>(message.line));
        // The advice catches up with the text the check read, so no tooltip of a mended line outlives it.
        edit->AdviseNow();
        // Heard, the failed line's advice comes with the outcome: a reader sees no wavy line.
        const QString hint = markLine ? edit->HintOf(static_cast<int>(message.line)) : QString();
        Announce(ToQString(SaidWithHint(message.text, hint.toStdString())));
        // What was typed meanwhile goes in now, while the command keys among it are still dropped (a held
        // F5 would otherwise check again and again).
        auto kept = std::move(keptForAfterTheCheck);
        for (auto& [receiver, event] : kept)
            if (receiver) QApplication::sendEvent(receiver, event.get());
        checking = false;
    });
}

bool TMainForm::KeepForAfterTheCheck(QObject* receiver, QEvent* event) {
    if (!checking || !checkPause.Active()) return false;
    const QEvent::Type t = event->type();
    const bool input = t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::MouseButtonPress ||
                       t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick;
    const auto* widget = qobject_cast<QWidget*>(receiver);
    if (!input || !widget || widget->window() != this) return false;
    keptForAfterTheCheck.emplace_back(receiver, event->clone());
    return true;
}

// The image's check first; the session then sends a running program back, judges the link and runs
// the upload, whose dialog shows its memo.
void TMainForm::btSendClick() {
    if (consoleMode || ProgramBusy()) return;
    if (document.CheckUpload(edit->ScreenText()) == UploadCheck::NotChecked) {
        AppDialogs().MessageBeep(BeepKind::Error);
        AppDialogs().ShowMessage(ToQString(kUploadNotCheckedText));
        return;
    }
    session.Upload({.started =
                        [this] {
                            ShowMessage(ToQString(kUploadStartedText), colour::clBlue, MessageAbout::Upload);
                            uploadDialog = new TFormLink(this);
                            uploadDialog->setAttribute(Qt::WA_DeleteOnClose);
                            uploadDialog->open();
                        },
                    .memoLine =
                        [this](std::string_view line) {
                            if (uploadDialog) uploadDialog->Add(ToQString(line));
                        },
                    .done         = [this](UploadOutcome outcome) { UploadDone(outcome); },
                    .dialogPauses = true});
}

void TMainForm::UploadDone(UploadOutcome outcome) {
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
    document.UploadEnded(loaded, edit->ScreenText());
    stepBar->ApplyBreakpoints(true); // the board took a new image: its marks went with the old one
    ShowMessage(ToQString(UploadOutcomeText(outcome)), loaded ? colour::clGreen : colour::kErrorText,
                MessageAbout::Upload);
    Announce(stError->text());
}

} // namespace quorvel
