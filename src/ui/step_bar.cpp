#include "ui/step_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QTextBlock>
#include <QToolButton>
#include <algorithm>

#include "board/step_description.h"
#include "settings/settings.h"
#include "ui/program_editor.h"
#include "ui/qstring_utf8.h"
#include "ui/style.h"
#include "view/running_line.h"

namespace quorvel {
namespace {

const char* const kOffHint = "пошагово — только на виртуальной плате";

struct ButtonText {
    const char* caption;
    const char* hint;
};
constexpr ButtonText kStep{"Шаг", "шаг: выполнить одну строку программы ( F2 )"};
constexpr ButtonText kRunTo{"До курсора", "выполнять программу до строки курсора ( F4 )"};
constexpr const char* kPaceHint =
    "Медленно: программа идёт строка за строкой в выбранном темпе; точка остановки — щелчок по номеру "
    "строки или Ctrl+B";

QToolButton* Button(QWidget* parent, const ButtonText& text, QRect geometry) {
    auto* button = new QToolButton(parent);
    button->setText(QString::fromUtf8(text.caption));
    button->setToolTip(QString::fromUtf8(text.hint));
    button->setGeometry(geometry);
    button->setFocusPolicy(Qt::TabFocus); // a click leaves the focus in the editor, Tab reaches it
    return button;
}

} // namespace

StepBar::StepBar(QWidget* parent, Wiring wiring) : QFrame(parent), w(std::move(wiring)) {
    btStep        = Button(this, kStep, {0, 0, 70, 26});
    btRunToCursor = Button(this, kRunTo, {74, 0, 96, 26});
    cbPace        = new QComboBox(this);
    cbPace->setGeometry(174, 0, 150, 26);
    // Each choice says what it is about, as the closed box shows only the one chosen.
    for (const int pace : kPaces)
        cbPace->addItem(pace == 0 ? QStringLiteral("Медленно: нет")
                                  : QStringLiteral("Медленно: %1 стр./с").arg(pace));
    cbPace->setToolTip(QString::fromUtf8(kPaceHint));
    cbPace->setFocusPolicy(Qt::TabFocus);
    stStepInfo = new QLabel(this);
    stStepInfo->setGeometry(0, 29, 483, kInfoHeight);
    stStepInfo->setWordWrap(true); // a long line's words on a second line, never cut
    stStepInfo->setFrameStyle(QFrame::Box | QFrame::Plain);
    stStepInfo->setFont(DesignFont(Face::SansSerif, 12));
    stStepInfo->setTextInteractionFlags(Qt::NoTextInteraction);
    SetBackground(stStepInfo, colour::clWhite);
    SetForeground(stStepInfo, colour::clBlack);
    stStepInfo->setAutoFillBackground(true);
    stStepInfo->setAccessibleName(QStringLiteral("что сделал шаг"));

    connect(btStep, &QToolButton::clicked, this, [this] { Step(); });
    connect(btRunToCursor, &QToolButton::clicked, this, [this] { RunToCursor(); });
    connect(cbPace, &QComboBox::currentIndexChanged, this, [this](int index) {
        const int pace = index > 0 ? kPaces[index] : 0;
        w.session.SetPace(pace > 0 ? 1000 / pace : 0);
    });
    connect(&w.editor, &ProgramEditor::BreakpointsChanged, this, [this] { ApplyBreakpoints(); });
    connect(&w.editor, &ProgramEditor::BreakpointsRefused, this, [this] { SayWhyOff(); });
    SetEnabled(false);
}

void StepBar::SetEnabled(bool on) {
    if (on == enabled) return;
    enabled = on;
    for (QWidget* control :
         {static_cast<QWidget*>(btStep), static_cast<QWidget*>(btRunToCursor), static_cast<QWidget*>(cbPace)})
        control->setEnabled(on);
    w.editor.SetBreakpointsAvailable(on);
    // A disabled control shows no tooltip of its own: the bar says why they are off.
    setToolTip(on ? QString() : QString::fromUtf8(kOffHint));
    if (!on)
        Say(QString::fromUtf8(kOffHint));
    else
        Say({});
}

void StepBar::Tick() {
    ShowRunningLine();
    SetEnabled(w.session.CanStep());
    if (!enabled) return;
    ApplyBreakpoints();
    // A slow run says what each line did as it goes, as a step does (shown, not announced: a line or
    // more a second would drown everything else a reader says).
    if (const std::optional<LineStep> line = w.session.TakePacedLine())
        Say(ToQString(DescribeLineStep(LineText(*line).toStdString(), *line)));
    if (w.session.TakeStopBefore()) { // Стоп shown down by the session
        // The board's own step: the polls tell it a moment later.
        const std::optional<BoardState> state = w.session.SteppingState();
        const std::uint16_t step              = state ? state->step : 0;
        if (state && w.uploaded() && step < w.program.imageWordCount)
            Announce(QStringLiteral("остановка перед строкой %1").arg(w.program.wordLine[step]));
    }
}

// Off, the line says why the controls are; on, what the last step did.
void StepBar::Say(const QString& text) {
    const QString shown = enabled ? text : QString::fromUtf8(kOffHint);
    stStepInfo->setText(shown.isEmpty() ? QString() : QLatin1Char(' ') + shown);
}

void StepBar::Announce(const QString& text) {
    Say(text);
    if (w.announce && !text.isEmpty()) w.announce(text);
}

// A step key pressed where the board cannot step: a user who cannot see the bar hears why nothing
// happened.
void StepBar::SayWhyOff() {
    if (w.announce) w.announce(QString::fromUtf8(kOffHint));
}

void StepBar::Step() {
    if (!enabled) return SayWhyOff();
    const std::optional<BoardState> before = w.session.SteppingState();
    const std::optional<LineStep> line     = w.session.StepLine();
    const std::optional<BoardState> after  = w.session.SteppingState();
    if (!line || !before || !after) return;
    Announce(ToQString(DescribeLineStep(LineText(*line).toStdString(), *line)));
    w.stepped(*before, *after);
}

// The line's text only while the board runs the text on the screen; else the words alone.
QString StepBar::LineText(const LineStep& line) const {
    if (!w.uploaded() || line.step >= w.program.imageWordCount) return {};
    const QTextBlock block = w.editor.document()->findBlockByNumber(w.program.wordLine[line.step] - 1);
    return block.isValid() ? block.text() : QString();
}

void StepBar::RunToCursor() {
    if (!enabled) return SayWhyOff();
    if (!w.uploaded()) return;
    const std::optional<std::uint16_t> word = FirstWordFromLine(WordLines(w.program), w.editor.CaretLine());
    if (!word) return;
    w.session.SetRunTo(*word);
    Say({});
    w.pressPlay();
}

void StepBar::ToggleBreakpoint() {
    if (!enabled) return SayWhyOff();
    const int line = w.editor.CaretLine();
    w.editor.ToggleBreakpoint(line);
    // The mark is a picture in the gutter: a screen reader hears it set or gone.
    const std::vector<int> marks = w.editor.Breakpoints();
    const bool set               = std::find(marks.begin(), marks.end(), line) != marks.end();
    if (w.announce)
        w.announce(set ? QStringLiteral("точка остановки: строка %1").arg(line)
                       : QStringLiteral("точка остановки снята: строка %1").arg(line));
}

void StepBar::ApplyBreakpoints(bool again) {
    if (again) appliedOnce = false;
    std::vector<std::uint16_t> words;
    if (w.uploaded()) {
        const std::vector<int> lines = w.editor.Breakpoints();
        words                        = FirstWordsOfLines(WordLines(w.program), lines);
    }
    if (appliedOnce && words == applied) return;
    w.session.SetBreakpoints(words);
    applied     = std::move(words);
    appliedOnce = true;
}

// The board's step counts the words of the image it runs, and the check knows the line of each word.
void StepBar::ShowRunningLine() {
    const ExchangeScheduler& link = w.session.Link();
    const BoardStatus& status     = link.Status();
    const int line = RunningLine(status.bytes[BoardStatus::kRunState], status.Step(), link.LinkUp(),
                                 w.uploaded(), WordLines(w.program));
    w.editor.MarkRunningLine(line);
    // The view goes along with a run on the virtual board, whose steps and slow pace are there to be
    // watched line by line.
    if (line > 0 && iniFileData.followRun != 0 && w.session.OnVirtualBoard()) w.editor.FollowLine(line);
}

} // namespace quorvel
