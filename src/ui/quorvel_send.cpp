/*
 * Uploads the checked program to the board from a modal dialog that logs its progress. btSendClick
 * tests that an upload makes sense, returns a running program to its start and runs TFormLink. The
 * dialog's timer then makes two exchanges in order, a status query and the upload, through the
 * scheduler it shares with the main window: raise a pending flag, wait for it to fall, wait for
 * the awaited reply code. The dialog is accepted only when both succeed, and the main window shows
 * that result.
 */
#include "ui/quorvel_send.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include "link/exchange_scheduler.h"
#include "platform/main_thread.h"
#include "ui/quorvel_main.h"
#include "ui/style.h"

namespace quorvel {
namespace {

constexpr int kStartDelayMs      = 500;
constexpr int kTakeRounds        = 10; // one budget for both take waits
constexpr int kTakeStepMs        = 50;
constexpr int kQueryReplyRounds  = 10;
constexpr int kQueryReplyStepMs  = 50;
// The upload reply may take 100 x 30 ms = 3 s, against 10 x 50 ms = 0.5 s for the status query.
constexpr int kUploadReplyRounds = 100;
constexpr int kUploadReplyStepMs = 30;
const QString kSeparator(49, QLatin1Char('-'));
const QString kNoAnswer = QStringLiteral("<<< ОШИБКА: плата не отвечает ! ");

// A pause the user can read, with the link kept running.
void ReadingPause(int rounds, int stepMs) {
    // The condition is never true, so the rounds are used up in full: 20 x 100 ms is 2 s.
    PumpingWait(rounds, stepMs, [] { return false; });
}

} // namespace

// "FormLink"
TFormLink::TFormLink(ExchangeScheduler& scheduler, QWidget* mainForm) : QDialog(mainForm), link(scheduler) {
    setWindowTitle(QStringLiteral("Quorvel  Связь"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(290, 140);
    SetBackground(this, colour::clGreen);
    // Needs the fixed size set above: for 290 x 140 rect().center() is (144, 69), so a main window
    // centred on (640, 400) puts the corner at (496, 331).
    if (mainForm) move(mainForm->geometry().center() - rect().center());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(4, 7, 280, 126);
    Memo1->setFont(DesignFont(Face::SansSerif, 13));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    Tm = new QTimer(this);
    Tm->setInterval(kStartDelayMs);
    connect(Tm, &QTimer::timeout, this, [this] { TmTimer(); });
    // The timer fires once exec() pumps messages, so the exchange starts inside exec() and accept
    // or reject can end it.
    Tm->start();
}

void TFormLink::Add(const QString& line) {
    Memo1->appendPlainText(line);
}

QStringList TFormLink::MemoLines() const {
    QStringList lines;
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
    return lines;
}

void TFormLink::TmTimer() {
    // The timer repeats, and the waits below pump messages; left running, it would enter this
    // method again in the middle of an exchange.
    Tm->stop();

    // Does the board answer?
    Add(QStringLiteral(">>> Запрос статуса "));
    link.linkQueryPending = true;
    int t                 = PumpingWait(kTakeRounds, kTakeStepMs, [this] { return !link.linkQueryPending; });
    int r                 = PumpingWait(kQueryReplyRounds, kQueryReplyStepMs,
                                        [this] { return link.lastReplyCode == link.awaitedReplyCode; });
    bool failed           = r == kQueryReplyRounds || t == kTakeRounds;
    Add(failed ? kNoAnswer : QStringLiteral("<<< OK "));
    Add(kSeparator);
    ProcessMessages();
    // Cleared before the pause or the next request, so the finished exchange is no longer awaited.
    link.awaitedReplyCode = 0;
    if (failed) {
        ReadingPause(20, 100);
        reject();
        return;
    }
    SleepMs(100);

    // The program.
    Add(QStringLiteral(">>> Загрузка программы в плату"));
    link.uploadPending = true;
    // The upload gets what the query left of the budget: after 3 rounds there, 7 remain. The sum
    // reaches kTakeRounds just when the budget is spent, so the test below still detects a
    // timeout.
    t += PumpingWait(kTakeRounds - t, kTakeStepMs, [this] { return !link.uploadPending; });
    r = PumpingWait(kUploadReplyRounds, kUploadReplyStepMs,
                    [this] { return link.lastReplyCode == link.awaitedReplyCode; });
    if (r == kUploadReplyRounds || t == kTakeRounds) {
        failed = true;
        Add(kNoAnswer);
    } else if (link.lastReplyStatus & frame::kStatusBoardError) {
        // A reply came, but it reports a board error, so the upload counts as failed.
        failed = true;
        Add(QStringLiteral("ОШИБКА: сбой памяти Quorvel !"));
    } else {
        Add(QStringLiteral("<<< Программа загружена"));
    }
    Add(kSeparator);
    link.awaitedReplyCode = 0;
    ProcessMessages();
    SleepMs(300);
    ProcessMessages();
    if (failed) {
        ReadingPause(15, 200);
        reject();
    } else {
        accept();
    }
}

// ---------------------------------------------------------------------------------------------------

void TMainForm::btSendClick() {
    if (consoleMode) return;
    // No image words means there is no checked program to send.
    if (program.imageWordCount == 0) {
        AppDialogs().MessageBeep(BeepKind::Error);
        AppDialogs().ShowMessage(QStringLiteral("Проверь программу и повтори загрузку!"));
        return;
    }
    if (btPlay->isChecked()) {
        // A running program goes back to its initial state first.
        btBack->setChecked(true);
        // setChecked does not emit clicked, so the handler is called directly.
        btBackClick();
        ProcessMessages();
        SleepMs(50);
        ProcessMessages();
    }
    // A zero watchdog is taken as no link. The test comes after the return to the initial state,
    // so a running program is stopped even if the upload is then refused.
    if (link.linkWatchdog == 0) {
        AppDialogs().MessageBeep(BeepKind::Error);
        AppDialogs().ShowMessage(QStringLiteral("Проверь связь с платой и повтори загрузку!"));
        return;
    }
    ShowMessage(QStringLiteral("загрузка программы..."), colour::clBlue);
    TFormLink dialog(link, this);
    const bool loaded = dialog.exec() == QDialog::Accepted;
    // Copied while the dialog still exists, after a failed upload as well.
    lastUploadMemo    = dialog.MemoLines();
    if (loaded)
        ShowMessage(QStringLiteral("загрузка программы...ОК"), colour::clGreen);
    else
        ShowMessage(QStringLiteral("загрузка программы...ОШИБКА"), colour::clRed);
}

} // namespace quorvel
