// The program check (F5) and the upload (F8).
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include "platform/main_thread.h"
#include "ui/main_window.h"
#include "ui/qstring_utf8.h"
#include "ui/step_bar.h"
#include "ui/style.h"
#include "ui/upload_dialog.h"

namespace quorvel {
namespace {

constexpr int kCheckPauseMs       = 1000;
constexpr int kBackBeforeUploadMs = 50;

} // namespace

void TMainForm::btCheckClick() {
    if (consoleMode || Busy(Work::Program)) return;
    const BusyScope scope(*this, Work::Program);
    edit->MarkErrorLine(0);
    ShowMessage(ToQString(kCheckStartedText), colour::clBlack, MessageAbout::Program);
    stError->repaint(); // the pause below processes no messages: paint the notice now
    SleepMs(kCheckPauseMs);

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
    // Keys pressed during the pause wait in the queue: take them now, while the command keys among them
    // are still dropped (a held F5 would otherwise check again and again); typed text goes in as usual.
    ProcessMessages();
}

void TMainForm::btSendClick() {
    if (consoleMode || Busy(Work::Program)) return;
    const BusyScope scope(*this, Work::Program);
    SendProgram();
}

void TMainForm::SendProgram() {
    // Once the image is found to stand for the text on the screen, a running program goes back to its
    // initial state; then the link is judged.
    const auto backThenLink = [this] {
        if (btPlay->isChecked()) {
            btBack->setChecked(true);
            btBackClick();
            ProcessMessages();
            SleepMs(kBackBeforeUploadMs);
            ProcessMessages();
        }
        return Link().LinkUp();
    };
    switch (document.CheckUpload(ScreenText(), backThenLink)) {
    case UploadCheck::Ready:
        break;
    case UploadCheck::NotChecked:
        AppDialogs().MessageBeep(BeepKind::Error);
        AppDialogs().ShowMessage(QStringLiteral("Проверь программу и повтори загрузку!"));
        return;
    case UploadCheck::NoLink:
        AppDialogs().MessageBeep(BeepKind::Error);
        AppDialogs().ShowMessage(QStringLiteral("Проверь связь с платой и повтори загрузку!"));
        return;
    }
    ShowMessage(QStringLiteral("загрузка программы..."), colour::clBlue, MessageAbout::Upload);
    TFormLink dialog(Link(), this);
    const bool loaded = dialog.exec() == QDialog::Accepted;
    lastUploadMemo    = dialog.MemoLines();
    document.UploadEnded(loaded, ScreenText());
    stepBar->ApplyBreakpoints(true); // the board took a new image: its marks went with the old one
    if (loaded)
        ShowMessage(QStringLiteral("загрузка программы...ОК"), colour::clGreen, MessageAbout::Upload);
    else
        ShowMessage(QStringLiteral("загрузка программы...ОШИБКА"), colour::kErrorText, MessageAbout::Upload);
    Announce(stError->text());
}

} // namespace quorvel
