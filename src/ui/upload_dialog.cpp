#include "ui/upload_dialog.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

#include "link/exchange_scheduler.h"
#include "link/upload_steps.h"
#include "platform/main_thread.h"
#include "ui/qstring_utf8.h"
#include "ui/style.h"

namespace quorvel {
namespace {

constexpr int kStartDelayMs = 500;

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
    Memo1->setAccessibleName(QStringLiteral("загрузка программы"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A white text box on the dialog's green, as a memo is unless something says otherwise.
    SetBackground(Memo1, colour::clWhite);
    SetForeground(Memo1, colour::clBlack);

    Tm = new QTimer(this);
    Tm->setInterval(kStartDelayMs);
    // A coarse timer may fire 5 % late: half a second is part of every upload's time, kept exact.
    Tm->setTimerType(Qt::PreciseTimer);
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

// A failure stays on the screen for the user to read, with the link kept running, before the dialog closes.
void TFormLink::TmTimer() {
    Tm->stop();
    const UploadResult result = RunUpload(link, [this](std::string_view line) { Add(ToQString(line)); });
    if (result == UploadResult::Loaded) {
        accept();
        return;
    }
    const ReadingPause pause = FailurePause(result);
    PumpingWait(pause.rounds, pause.stepMs, [] { return false; });
    reject();
}

} // namespace quorvel
