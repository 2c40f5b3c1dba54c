// The 100 ms timer: the monitor, the line counter, the clock, the change check, the link and the running
// line.
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>

#include "settings/settings.h"
#include "ui/main_window.h"
#include "ui/qstring_utf8.h"
#include "ui/step_bar.h"
#include "ui/style.h"
#include "ui/virtual_board_window.h"
#include "view/running_line.h"

namespace quorvel {
namespace {

constexpr int kTicksPerSecond = 10;

} // namespace

void TMainForm::MarkStepChanges(const BoardState& before, const BoardState& after) {
    pnControl->MarkChanges(before, after);
    if (BoardForm) BoardForm->MarkChangesSince(before);
}

void TMainForm::ClearStepChanges() {
    MarkStepChanges({}, {});
    if (BoardForm) BoardForm->MarkChangesSince(std::nullopt);
    stepBar->Say({});
}

// Displays only: the values come from the link's reply handling, the requests go out through it.
void TMainForm::TmTimer() {
    ++tickCount;
    arranger.KeepTitleOnScreen();
    pnControl->ShowRunControlImages();
    pnControl->ShowStatus(Link().Status(), Link().PanelRefresh());
    ShowLineCounter();
    if (tickCount == kTicksPerSecond) {
        ShowClock();
        // The counter restarts before the link state is shown: its blink counts the ticks 1..9, 0.
        tickCount = 0;
        CheckTextChange();
    }
    ShowLinkState();
    ShowRunningLine();
    stepBar->Tick();
}

void TMainForm::ShowLineCounter() {
    const QPlainTextEdit* area = !edit->isHidden() ? edit : !editConsol->isHidden() ? editConsol : nullptr;
    stNumLine->setText(area ? QString::asprintf("стр.=%3i / %3i", area->textCursor().blockNumber() + 1,
                                                area->document()->blockCount())
                            : QString());
}

// By content: a character replaced by another of the same length is a change too.
void TMainForm::CheckTextChange() {
    if (!document.TextChanged(edit->ScreenText())) return; // a change voids the checked image
    ShowMessage(QStringLiteral("программа изменена..."), colour::clBlue, MessageAbout::Program);
    if (!btSaveToFile->isEnabled()) btSaveToFile->setEnabled(true);
}

// The board's step counts the words of the image it runs, and the check knows the line of each word.
void TMainForm::ShowRunningLine() {
    const BoardStatus& status = Link().Status();
    const int line = RunningLine(status.bytes[BoardStatus::kRunState], status.Step(), Link().LinkUp(),
                                 document.IsUploaded(), WordLines(program));
    edit->MarkRunningLine(line);
    // The view goes along with a run on the virtual board, whose steps and slow pace are there to be
    // watched line by line.
    if (line > 0 && iniFileData.followRun != 0 && session.OnVirtualBoard()) edit->FollowLine(line);
}

void TMainForm::ShowLinkState() {
    AnnounceLinkState();
    const bool up = Link().LinkUp();
    stBar->ShowLink(up, Link().IoCount(), tickCount);
    if (pnControl->isHidden() == up) pnControl->setVisible(up);
}

} // namespace quorvel
