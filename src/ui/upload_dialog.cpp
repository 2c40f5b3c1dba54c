#include "ui/upload_dialog.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

#include "link/exchange_scheduler.h"
#include "platform/main_thread.h"
#include "ui/style.h"

namespace quorvel {
namespace {

constexpr int kStartDelayMs   = 500;
constexpr int kTakeRounds     = 10; // one budget for both take waits
constexpr int kTakeStepMs     = 50;
constexpr Waits kQueryWaits   = {kTakeRounds, kTakeStepMs, 0, 10, 50};
constexpr Waits kUploadWaits  = {kTakeRounds, kTakeStepMs, 0, 100, 30}; // take budget: what the query left
constexpr int kBeforeUploadMs = 100;
constexpr int kAfterUploadMs  = 300;
const QString kSeparator(49, QLatin1Char('-'));
const QString kNoAnswer = QStringLiteral("<<< ОШИБКА: плата не отвечает ! ");

} // namespace

// "FormLink"
TFormLink::TFormLink(ExchangeScheduler& scheduler, QWidget* mainForm) : QDialog(mainForm), link(scheduler) {
    setWindowTitle(QStringLiteral("Quorvel  Связь"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(290, 140);
    SetBackground(this, colour::clGreen);
    if (mainForm) move(mainForm->geometry().center() - rect().center());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(4, 7, 280, 126);
    Memo1->setFont(DesignFont(Face::SansSerif, 13));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A white text box on the dialog's green, as a memo is unless something says otherwise.
    SetBackground(Memo1, colour::clWhite);
    SetForeground(Memo1, colour::clBlack);

    Tm = new QTimer(this);
    Tm->setInterval(kStartDelayMs);
    connect(Tm, &QTimer::timeout, this, [this] { TmTimer(); });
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

// Does the board answer? The take rounds it ran come out of the upload's budget.
bool TFormLink::AskLinkQuery(int& takeRoundsRun) {
    Add(QStringLiteral(">>> Запрос статуса "));
    const Outcome query = link.Transact(Request::LinkQuery, kQueryWaits);
    takeRoundsRun       = query.takeRoundsRun;
    Add(query.Answered() ? QStringLiteral("<<< OK ") : kNoAnswer);
    Add(kSeparator);
    ProcessMessages();
    return query.Answered();
}

bool TFormLink::SendProgram(int takeBudget) {
    Add(QStringLiteral(">>> Загрузка программы в плату"));
    Waits waits          = kUploadWaits;
    waits.takeRounds     = takeBudget;
    const Outcome upload = link.Transact(Request::Upload, waits);
    const bool loaded    = upload.Answered() && !(upload.status & frame::kStatusBoardError);
    if (!upload.Answered())
        Add(kNoAnswer);
    else if (!loaded)
        Add(QStringLiteral("ОШИБКА: сбой памяти Quorvel !"));
    else
        Add(QStringLiteral("<<< Программа загружена"));
    Add(kSeparator);
    ProcessMessages();
    return loaded;
}

// A failure stays on the screen for the user to read, with the link kept running, before the dialog closes.
void TFormLink::Finish(bool loaded, int pauseRounds, int pauseStepMs) {
    if (loaded) {
        accept();
        return;
    }
    PumpingWait(pauseRounds, pauseStepMs, [] { return false; });
    reject();
}

void TFormLink::TmTimer() {
    Tm->stop();
    int takeRoundsRun = 0;
    if (!AskLinkQuery(takeRoundsRun)) {
        Finish(false, 20, 100);
        return;
    }
    SleepMs(kBeforeUploadMs);
    const bool loaded = SendProgram(kTakeRounds - takeRoundsRun);
    SleepMs(kAfterUploadMs);
    ProcessMessages();
    Finish(loaded, 15, 200);
}

} // namespace quorvel
