#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cstdio>

#include "settings/settings.h"
#include "ui/accessibility.h"
#include "ui/dialogs.h"
#include "ui/program_editor.h"
#include "ui/qstring_utf8.h"
#include "ui/settings_dialog.h"
#include "ui/step_bar.h"
#include "ui/style.h"
#include "ui/text_zoom.h"
#include "ui/timeline_window.h"
#include "view/classroom.h"

namespace quorvel {
namespace {

constexpr int kTimerMs              = 100;
constexpr int kTicksPerSecond       = 10;
constexpr int kStartPauseMs         = 50;
constexpr int kStartWithoutExposeMs = 500;

} // namespace

TMainForm::TMainForm(ProgramEnvironment programEnvironment, QWidget* parent)
    : QWidget(parent), environment(std::move(programEnvironment)),
      document(program, environment.Programs(), environment.directory),
      virtualBoard(environment.directory + kVirtualEepromFile), session(*this, program, SessionOptions{}) {
    session.AttachBoard(virtualBoard);
    InstallAccessibility();
    BuildForm();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred; a window larger than the screen from its top left corner, its title bar in reach.
        const QRect available = screen->availableGeometry();
        const QPoint centred  = available.center() - rect().center();
        move(std::max(centred.x(), available.left()), std::max(centred.y(), available.top()));
    }
    // The settings first: the port to open and the editor's colours come from them.
    LoadSettings(environment.directory, environment.preset);
    // The port opens only once the window is on the screen, and that takes a moment: the first paint
    // says what is going on.
    ShowPortState(iniFileData.portName, PortState::Opening);
    stBar->ShowClock();
    pnControl->LoadGlyphs(environment.Resources());
    ApplyEditorColors();
    ShowTestMode();
    share->Update();
    // The editor's one empty line: the first change test finds no change, and nothing is unsaved.
    document.Start(edit->ScreenText());
    connect(edit->document(), &QTextDocument::contentsChanged, this, [this] { files->UpdateTitle(); });
    connect(edit, &ProgramEditor::Edited, this, [this] { document.Edited(); });
    files->UpdateTitle();
    recoveryTimer = new QTimer(this);
    recoveryTimer->setInterval(environment.recoveryIntervalMs);
    connect(recoveryTimer, &QTimer::timeout, this, [this] { document.KeepRecovery(edit->ScreenText()); });
    ApplyTextZoom(*edit, *editConsol, iniFileData.textZoom);
    edit->setFocus(); // the user types a program first
}

void TMainForm::BuildForm() {
    setWindowTitle(kAppTitle);
    setFixedSize(712, 607);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetBackground(this, colour::clBtnFace);
    setFont(DesignFont(Face::SansSerif, 11));
    BuildControls(*this, [this](std::string_view command) { keys->Run(command); });
    stTest = new QLabel(ToQString(kTestIndicator), this);
    stTest->setGeometry(385, 4, 58, 54);
    stTest->setAlignment(Qt::AlignCenter);
    stTest->setFont(DesignFont(Face::SansSerif, 8));
    stTest->setFrameStyle(QFrame::Box | QFrame::Plain);
    SetForeground(stTest, colour::kErrorText);
    stTest->setToolTip(QStringLiteral("справка и примеры закрыты, пока открыто задание"));
    stTest->setAccessibleName(ToQString(kTestIndicator));
    stTest->setAccessibleDescription(stTest->toolTip());
    stTest->hide();
    sides      = std::make_unique<SideWindows>(SideWindows::Wiring{
        *this, session, virtualBoard, environment.directory, [this] { return consoleMode != 0; },
        [this] { tasks->Check(); }, [this](int index) { tasks->ShowCheck(index); }, [this] { keys->Run("handIn"); }});
    btTimeline = sides->MakeTimelineButton(*this);
    announcer  = new Announcer(this);
    stepBar = new StepBar(PanelFreeResult, {session, *edit, program, [this] { return document.IsUploaded(); },
                                            [this] { pnControl->Press(RunControlButton::Play); },
                                            [this](const BoardState& before, const BoardState& after) {
                                                pnControl->MarkChanges(before, after);
                                                sides->MarkStepChanges(before);
                                            },
                                            [this](const QString& text) { Announce(text); }});
    stepBar->setGeometry(StepBarPlace());
    pnControl = new MonitorPanel(this, {session, [this] { ClearStepChanges(); }});
    stBar     = new MainStatusBar(this, width());
    stBar->setGeometry(0, 588, width(), MainStatusBar::kHeight);
    NameForReaders(); // before the Tab order, which takes only what Tab reaches
    WireParts();
    Tm = new QTimer(this);
    Tm->setInterval(kTimerMs);
    connect(Tm, &QTimer::timeout, this, [this] { TmTimer(); });
}

// The parts that work over the controls, and the keys that reach them.
void TMainForm::WireParts() {
    const auto note = [this](MessageAbout about) {
        return [this, about](const QString& text, const QColor& colour) { ShowMessage(text, colour, about); };
    };
    const auto announce  = [this](const QString& text) { Announce(text); };
    const auto inConsole = [this] { return consoleMode != 0; };
    files                = std::make_unique<FileCommands>(FileCommands::Wiring{
        *this, *edit, document, environment, *btSaveToFile, *btPrintFile, *btExamples, inConsole,
        [this](const QString& text) { ShowMessage(text, colour::clBlue); }, [this] { ClearMessage(); }});
    consolePane          = std::make_unique<ConsolePane>(*editConsol, ConsolePane::Wiring{session, announce});
    programCommands      = std::make_unique<ProgramCommands>(ProgramCommands::Wiring{
        *this, session, *edit, document, *stepBar, [this] { return consolePane->Running(); }, inConsole,
        note(MessageAbout::Program), note(MessageAbout::Upload), announce, [this] { ClearStepChanges(); }});
    tasks = std::make_unique<TaskCommands>(TaskCommands::Wiring{*edit, *files, *sides, environment, inConsole,
                                                                note(MessageAbout::Program), announce,
                                                                [this] { ShowTestMode(); }});
    share = std::make_unique<ShareCommand>(
        ShareCommand::Wiring{*btShare, *edit, environment.directory,
                             [this]() -> const std::optional<std::string>& { return tasks->TaskFile(); },
                             inConsole, note(MessageAbout::Program), announce});
    access = std::make_unique<KeyboardAccess>(
        KeyboardAccess::Wiring{*this, *this, *stepBar, *pnControl, *sides, environment.directory,
                               [this](bool next) { focusNextPrevChild(next); }, announce});
    keys = std::make_unique<WindowKeys>(
        WindowKeys::Wiring{.window      = *this,
                           .busy        = [this] { return ProgramBusy(); },
                           .consoleMode = inConsole,
                           .menuOpen    = [this] { return files->ChoosingExample(); },
                           .switchMode  = [this](QKeyEvent* key) { return FormKeyDown(key); },
                           .commands    = Commands(),
                           .otherKey =
                               [this](QObject* receiver, QKeyEvent* key) {
                                   if (access->Key(receiver, *key) || consolePane->HistoryKey(receiver, *key))
                                       return true;
                                   if (!consolePane->IsEnter(receiver, *key)) return false;
                                   editConsolKeyPress();
                                   return true;
                               }});
}

std::vector<WindowKeys::Command> TMainForm::Commands() {
    // Step by step belongs to the editor: not while the console replaces it.
    const auto unlessConsole = [this](std::function<void()> run) {
        return [this, run] {
            if (!consoleMode) run();
        };
    };
    const auto press = [this](RunControlButton button) {
        return [this, button] { pnControl->Press(button); };
    };
    std::vector<WindowKeys::Command> commands = {
        {"help", [this] { btHelpClick(); }},
        {"check", [this] { btCheckClick(); }},
        {"upload", [this] { btSendClick(); }},
        {"run", [this] { programCommands->Run(); }},
        {"settings", [this] { btParamClick(); }},
        {"new", [this] { btNewClick(); }},
        {"open", [this] { btLoadFromFileClick(); }},
        {"examples", [this] { btExamplesClick(); }},
        {"save", [this] { btSaveToFileClick(); }},
        {"print", [this] { btPrintFileClick(); }},
        {"play", press(RunControlButton::Play)},
        {"stop", press(RunControlButton::Stop)},
        {"back", press(RunControlButton::Back)},
        {"timeline", [this] { sides->Timeline().Toggle(); }},
        {"step", unlessConsole([this] { stepBar->Step(); })},
        {"runToCursor", unlessConsole([this] { stepBar->RunToCursor(); })},
        {"breakpoint", unlessConsole([this] { stepBar->ToggleBreakpoint(); })},
        {"lineAdvice", unlessConsole([this] { access->SayCaretLineAdvice(); })},
        {"openTask", [this] { tasks->Open(); }},
        {"checkTask", [this] { tasks->Check(); }},
        {"share", [this] { share->Share(); }},
        {"handIn", [this] { tasks->HandIn(); }}};
    // Whatever a test closes, by its name, whichever way it is asked for: its key, its button.
    for (WindowKeys::Command& c : commands)
        c.run = [this, name = c.name, run = std::move(c.run)] {
            if (!ClosedForTest(name, iniFileData.test != 0, tasks->HasTask())) return run();
            const QString text = ToQString(name == "help" ? kHelpClosedForTest : kClosedForTest);
            ShowMessage(text, colour::clBlue);
            Announce(text);
        };
    return commands;
}

bool TMainForm::InTest() const {
    return iniFileData.test != 0 && tasks->HasTask();
}

void TMainForm::ShowTestMode() {
    const bool test = InTest();
    ShowToolButtons([test](std::string_view command) { return !ClosedForTest(command, test, true); });
    stTest->setVisible(test);
}

// The first opening, a pause, the first request; then the keys, the timer and the recovery question,
// once everything they reach exists. Each step runs from the loop: the window paints and takes input.
void TMainForm::StartLink() {
    OpenPort(iniFileData.portName, [this] {
        if (closing) return; // closed as the port came up
        // The first request on the line sends whatever program the board runs back to its initial state.
        startPause.Start(
            kStartPauseMs,
            [this] {
                if (closing) return;
                pnControl->btBack->setChecked(true);
                pnControl->btBackClick();
                qApp->installEventFilter(this);
                Tm->start();
                recoveryTimer->start();
                linkStarted = true;
                // The question waits for its answer: the I/O thread is served first, the link runs.
                QTimer::singleShot(0, this, [this] {
                    if (!closing) files->OfferRecovery([this] { return closing; });
                });
            },
            HeldPause::Then::Continue);
    });
}

void TMainForm::OpenPort(const std::string& portName, std::function<void()> opened) {
    document.BoardChanged(); // whatever board answers there, it holds no image of ours yet
    if (messageAbout == MessageAbout::Upload) ClearMessage();
    session.OpenPort(portName, [this, opened](bool) {
        sides->PortChanged();
        if (opened) opened();
    });
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!firstShown) {
        firstShown = true;
        Arranger().Arrange();
        // The port's waits begin once the window is on the screen (its first expose), so the user sees
        // the window at once; a window that is never exposed (started minimised) starts a moment later.
        if (windowHandle()) windowHandle()->installEventFilter(this);
        QTimer::singleShot(kStartWithoutExposeMs, this, [this] { ScheduleStartLink(); });
    }
    sides->MainWindowShown();
}

void TMainForm::ScheduleStartLink() {
    if (startScheduled) return;
    startScheduled = true;
    if (windowHandle()) windowHandle()->removeEventFilter(this);
    QTimer::singleShot(0, this, [this] { StartLink(); });
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed())
        ScheduleStartLink();
    if (programCommands->KeepForAfterTheCheck(watched, event)) return true;
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::MouseButtonPress)
        if (const auto* widget = qobject_cast<QWidget*>(watched))
            Arranger().KeepSideWindowsOver(widget->window());
    if (event->type() == QEvent::KeyPress && keys->Press(watched, static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::KeyRelease) keys->Release(*static_cast<const QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// A window never closed (a test's) goes at once: the session stops its thread without waiting.
TMainForm::~TMainForm() {
    qApp->removeEventFilter(this);
    Tm->stop();
}

void TMainForm::ApplyEditorColors() {
    // An index outside the table leaves that colour as it was.
    if (const auto bg = EditorColorTable::Background(iniFileData.bgColor))
        SetBackground(edit, QColor::fromRgb(*bg));
    if (const auto fg = EditorColorTable::Text(iniFileData.txtColor))
        SetForeground(edit, QColor::fromRgb(*fg));
    edit->SetColours(Background(edit), Foreground(edit));
    edit->SetHighlighting(iniFileData.highlight != 0);
    ProcessMessages();
}

void TMainForm::ShowMessage(const QString& text, const QColor& colour, MessageAbout about) {
    stError->setText(text);
    SetForeground(stError, colour);
    messageAbout = about;
}

void TMainForm::ClearMessage() {
    stError->setText(QString());
    messageAbout = MessageAbout::Other;
}

void TMainForm::Announce(const QString& text) {
    announcer->Announce(text.trimmed());
}

void TMainForm::ShowPortState(const std::string& portName, PortState state) {
    stBar->ShowPortState(portName, state);
}
void TMainForm::ErrorBeep() {
    AppDialogs().MessageBeep(BeepKind::Error);
}
void TMainForm::ShowMessageBox(const std::string& text) {
    AppDialogs().ShowMessage(QString::fromStdString(text));
}
void TMainForm::ShowEepromError() {
    ShowMessage(QStringLiteral("ERROR EEPROM"), Foreground(stError));
}
void TMainForm::PortRetryEnded(bool reopened) {
    if (reopened) sides->PortChanged();
}

// Displays only: the values come from the link's reply handling, the requests go out through it.
void TMainForm::TmTimer() {
    ++tickCount;
    Arranger().KeepTitleOnScreen();
    pnControl->ShowRunControlImages();
    pnControl->ShowStatus(Link().Status(), Link().PanelRefresh());
    ShowLineCounter();
    if (tickCount == kTicksPerSecond) {
        stBar->ShowClock();
        // The counter restarts before the link state is shown: its blink counts the ticks 1..9, 0.
        tickCount = 0;
        CheckTextChange();
    }
    ShowLinkState();
    stepBar->Tick();
}

// By content: a character replaced by another of the same length is a change too.
void TMainForm::CheckTextChange() {
    if (!document.TextChanged(edit->ScreenText())) return; // a change voids the checked image
    ShowMessage(QStringLiteral("программа изменена..."), colour::clBlue, MessageAbout::Program);
    if (!btSaveToFile->isEnabled()) btSaveToFile->setEnabled(true);
}

// The link going down or coming back is said once per change; the start-up's first state is no news.
void TMainForm::ShowLinkState() {
    const bool up = Link().LinkUp();
    if (linkStarted && announcedLinkUp && *announcedLinkUp != up)
        Announce(up ? QStringLiteral("СВЯЗЬ-ОК") : QStringLiteral("НЕТ СВЯЗИ"));
    if (linkStarted) announcedLinkUp = up;
    stBar->ShowLink(up, Link().IoCount(), tickCount);
    if (pnControl->isHidden() == up) pnControl->setVisible(up);
}

void TMainForm::ClearStepChanges() {
    pnControl->MarkChanges({}, {});
    sides->MarkStepChanges(std::nullopt);
    stepBar->Say({});
}

bool TMainForm::FormKeyDown(QKeyEvent* key) {
    if (key->key() != Qt::Key_F10) return false;
    const bool toConsole    = consoleMode == 0;
    QPlainTextEdit* leaving = toConsole ? edit : editConsol;
    QPlainTextEdit* coming  = toConsole ? editConsol : edit;
    leaving->hide();
    coming->show();
    coming->setFocus();
    stepBar->setVisible(!toConsole);
    consoleMode = toConsole ? 1 : 0;
    // The check's and the upload's words are the editor's: the console has none of them.
    if (toConsole && messageAbout != MessageAbout::Other) ClearMessage();
    sides->SwapHelp(toConsole);
    // The console must not stand under another window any more than the editor's message field.
    Arranger().Arrange();
    // Every switch sends the board's program back to its initial state.
    ProcessMessages();
    pnControl->btBack->setChecked(true);
    session.RunControl(RunControlButton::Back);
    pnControl->ShowRunControlImages();
    ProcessMessages();
    return true;
}

void TMainForm::btParamClick() {
    if (!linkStarted || session.Busy()) return; // one opening at a time
    const std::string previousPort = iniFileData.portName;
    {
        TFormConfig dialog(environment.directory, this, environment.preset);
        dialog.exec();
    }
    ApplyEditorColors();
    ShowTestMode();
    share->Update(); // the dialog read the settings file again
    if (iniFileData.portName != previousPort) OpenPort(iniFileData.portName);
}

// The window goes once the closing order has run; until then a close only starts it. A running
// operation of the session ends as on a time-out first (an upload's dialog closes with its failure).
void TMainForm::closeEvent(QCloseEvent* event) {
    if (linkClosed) return event->accept();
    event->ignore();
    if (closing) return; // the closing order runs
    // A stop signal may have nobody to answer a question: the text goes to the recovery file.
    if (closingFromSignal) {
        const std::string path = document.KeepRecovery(edit->ScreenText());
        if (!path.empty()) std::fprintf(stderr, "unsaved program kept in %s\n", path.c_str());
    } else if (!files->MayDiscardText()) {
        return;
    } else {
        document.RemoveRecovery();
    }
    FormClose();
}

void TMainForm::CloseFromSignal() {
    closingFromSignal = true;
    // A question of the program may be open with nobody to answer it: close it first.
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
    close();
}

void TMainForm::FormClose() {
    closing = true;
    sides->HideAll();
    hide();
    std::string error;
    if (!SaveSettings(environment.directory, &error)) {
        // The window closes all the same; a close asked for by a signal must not wait on a box.
        if (closingFromSignal)
            std::fprintf(stderr, "%s\n", error.c_str());
        else
            AppDialogs().ErrorBox(QString::fromStdString(error));
    }
    Tm->stop();
    startPause.Cut();
    programCommands->Cut();
    session.Close([this] {
        pnControl->ReleaseGlyphs();
        linkClosed = true;
        close();
    });
}

} // namespace quorvel
