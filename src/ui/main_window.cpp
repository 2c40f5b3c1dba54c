// The main window: construction in its order, shortcuts, the help and settings buttons, the link's
// view of the window, and the closing order.
#include "ui/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "board/virtual_board.h"
#include "platform/main_thread.h"
#include "settings/settings.h"
#include "ui/accessibility.h"
#include "ui/command_help_window.h"
#include "ui/console_help_window.h"
#include "ui/dialogs.h"
#include "ui/docking.h"
#include "ui/icons.h"
#include "ui/key_chords.h"
#include "ui/qstring_utf8.h"
#include "ui/settings_dialog.h"
#include "ui/step_bar.h"
#include "ui/style.h"
#include "ui/text_zoom.h"
#include "ui/timeline_window.h"
#include "ui/virtual_board_window.h"
#include "view/command_keys.h"

namespace quorvel {
namespace {

constexpr int kTimerMs              = 100;
constexpr int kStartPauseMs         = 50;
constexpr int kStartWithoutExposeMs = 500;
struct ToolButtonLayout {
    QToolButton* TMainForm::*member;
    int x, y, w, h;
    ToolPicture picture;
    const char* hint;
};

// Tool buttons in the order of the bar.
const ToolButtonLayout kToolButtons[] = {
    {&TMainForm::btNew, 9, 4, 52, 54, ToolPicture::New, "новый... ( Ctrl+N )"},
    {&TMainForm::btLoadFromFile, 71, 4, 52, 54, ToolPicture::Open, "открыть файл с программой ( Ctrl+O )"},
    {&TMainForm::btExamples, 133, 4, 52, 54, ToolPicture::Examples, "открыть пример ( Ctrl+E )"},
    {&TMainForm::btSaveToFile, 195, 4, 52, 54, ToolPicture::Save, "записать программу в файл ( Ctrl+S )"},
    {&TMainForm::btPrintFile, 257, 4, 52, 54, ToolPicture::Print, "распечатать программу ( Ctrl+P )"},
    // The timeline's slim button stands here, between Print and the settings.
    {&TMainForm::btParam, 331, 4, 52, 54, ToolPicture::Settings, "настройки"},
    {&TMainForm::btHelp, 391, 4, 52, 54, ToolPicture::Help, "справка ( F1 )"},
    {&TMainForm::btCheck, 464, 4, 104, 54, ToolPicture::Check, "проверить программу ( F5 )"},
    {&TMainForm::btSend, 585, 4, 112, 55, ToolPicture::Send, "загрузить программу в плату ( F8 ) "},
};

QFrame* Panel(QWidget* parent, QRect geometry, QFrame::Shadow shadow, const QColor& colour) {
    auto* frame = new QFrame(parent);
    frame->setGeometry(geometry);
    frame->setFrameStyle(QFrame::Panel | shadow);
    SetBackground(frame, colour);
    return frame;
}

QLabel* FramedText(QWidget* parent, QRect geometry, const QFont& font, const QColor& colour) {
    auto* label = new QLabel(QStringLiteral("..."), parent);
    label->setGeometry(geometry);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setFont(font);
    SetForeground(label, colour);
    return label;
}

template <class Area> Area* TextArea(QWidget* parent, QRect geometry, const QFont& font) {
    auto* area = new Area(parent);
    area->setGeometry(geometry);
    area->setFont(font);
    area->setLineWrapMode(QPlainTextEdit::NoWrap);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setTabChangesFocus(false);
    return area;
}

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
    LoadSettings(environment.directory);
    // The port opens only once the window is on the screen, and that takes a moment: the first paint
    // says what is going on.
    ShowPortState(iniFileData.portName, PortState::Opening);
    ShowClock();
    pnControl->LoadGlyphs(environment.Resources());
    ApplyEditorColors();
    // The editor's one empty line: the first change test finds no change, and nothing is unsaved.
    document.Start(edit->ScreenText());
    connect(edit->document(), &QTextDocument::contentsChanged, this, [this] { files->UpdateTitle(); });
    connect(edit, &ProgramEditor::Edited, this, [this] { document.Edited(); });
    files->UpdateTitle();
    recoveryTimer = new QTimer(this);
    recoveryTimer->setInterval(environment.recoveryIntervalMs);
    connect(recoveryTimer, &QTimer::timeout, this, [this] { document.KeepRecovery(edit->ScreenText()); });
    BuildSideWindows();
    BuildKeys();
    BuildAccess();
    ApplyTextZoom(*edit, *editConsol, iniFileData.textZoom);
    edit->setFocus(); // the user types a program first
    // The port comes up once the window is on the screen (StartLink): its opening takes about 1.7 s.
}

// The two help windows, hidden until asked for, and the timeline over the session's record.
void TMainForm::BuildSideWindows() {
    HelpForm       = std::make_unique<THelpForm>(this);
    HelpConsolForm = std::make_unique<THelpConsolForm>(this);
    TimelineForm   = std::make_unique<TTimelineForm>(session.Record(), environment.directory, this);
    btTimeline     = TimelineForm->MakeToolButton(this);
    HelpForm->SetPlacement([this] { return arranger.HelpFrame(); });
    HelpConsolForm->SetPlacement([this] { return arranger.HelpFrame(); });
    TimelineForm->SetPlacement([this] { return arranger.Arrange(true).timeline; });
}

// The port owner, the first opening, a pause, the first request; then the keys, the timer and the
// recovery question, once everything they reach exists. Each step runs from the loop: the window
// paints and takes input meanwhile.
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
        UpdateBoardWindow();
        if (opened) opened();
    });
}

void TMainForm::UpdateBoardWindow() {
    if (!HelpForm) return; // not before the constructor has made the windows
    const bool onVirtualBoard = session.OnVirtualBoard();
    TimelineForm->FeedChanged();
    if (!onVirtualBoard) {
        BoardForm.reset();
        return;
    }
    if (!BoardForm) BoardForm = std::make_unique<TVirtualBoardForm>(virtualBoard.emulator, this);
    BoardForm->DockNow();
    if (isVisible() && !BoardForm->isVisible()) {
        BoardForm->show();
        arranger.Arrange(); // the group may have to move for it
    }
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!firstShown) {
        firstShown = true;
        arranger.Arrange();
        // The port's waits begin once the window is on the screen (its first expose), so the user sees
        // the window at once; a window that is never exposed (started minimised) starts a moment later.
        if (windowHandle()) windowHandle()->installEventFilter(this);
        QTimer::singleShot(kStartWithoutExposeMs, this, [this] { ScheduleStartLink(); });
    }
    if (BoardForm && !BoardForm->isVisible()) {
        BoardForm->DockNow();
        BoardForm->show();
    }
}

// A window never closed (a test's) goes at once: the session stops its thread without waiting.
TMainForm::~TMainForm() {
    qApp->removeEventFilter(this);
    Tm->stop();
}

void TMainForm::BuildForm() {
    setWindowTitle(kAppTitle);
    setFixedSize(712, 607);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetBackground(this, colour::clBtnFace);
    setFont(DesignFont(Face::SansSerif, 11));
    BuildToolBar();
    BuildTextAreas();
    WireParts();
    pnControl = new MonitorPanel(this, {session, [this] { ClearStepChanges(); }});
    announcer = new Announcer(this);
    stBar     = new MainStatusBar(this, width());
    stBar->setGeometry(0, 588, width(), MainStatusBar::kHeight);
    Tm = new QTimer(this);
    Tm->setInterval(kTimerMs);
    connect(Tm, &QTimer::timeout, this, [this] { TmTimer(); });
}

void TMainForm::BuildToolBar() {
    for (const ToolButtonLayout& layout : kToolButtons) {
        auto* button = new QToolButton(this);
        button->setGeometry(layout.x, layout.y, layout.w, layout.h);
        button->setToolTip(QString::fromUtf8(layout.hint));
        button->setIcon(ToolIcon(layout.picture, QSize(40, 40)));
        button->setIconSize(QSize(40, 40));
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::NoFocus);
        this->*layout.member = button;
    }
    btSend->setFont(DesignFont(Face::SansSerif, 13, true));
    btExamples->setText(QStringLiteral("примеры")); // its name; the bar shows pictures alone
    connect(btCheck, &QToolButton::clicked, this, [this] { btCheckClick(); });
    connect(btSend, &QToolButton::clicked, this, [this] { btSendClick(); });
    connect(btHelp, &QToolButton::clicked, this, [this] { btHelpClick(); });
    connect(btNew, &QToolButton::clicked, this, [this] { btNewClick(); });
    connect(btLoadFromFile, &QToolButton::clicked, this, [this] { btLoadFromFileClick(); });
    connect(btExamples, &QToolButton::clicked, this, [this] { btExamplesClick(); });
    connect(btSaveToFile, &QToolButton::clicked, this, [this] { btSaveToFileClick(); });
    connect(btPrintFile, &QToolButton::clicked, this, [this] { btPrintFileClick(); });
    connect(btParam, &QToolButton::clicked, this, [this] { btParamClick(); });
}

// The editor and the console in one place, the step bar under the editor, the message field under both.
void TMainForm::BuildTextAreas() {
    PanelFreeResult = Panel(this, {8, 64, 505, 522}, QFrame::Sunken, colour::clActiveBorder);
    // The step bar takes the editor's lowest lines; the console keeps the whole height.
    edit = TextArea<ProgramEditor>(PanelFreeResult, {11, 5, 483, 481 - StepBar::kHeight},
                                   DesignFont(Face::CourierNew, 16));
    editConsol =
        TextArea<QPlainTextEdit>(PanelFreeResult, {10, 5, 488, 486}, DesignFont(Face::CourierNew, 15));
    SetBackground(editConsol, colour::clGreen);
    SetForeground(editConsol, colour::clYellow);
    editConsol->setPlainText(ConsoleHeader(false).join('\n'));
    editConsol->moveCursor(QTextCursor::End);
    editConsol->hide();
    stepBar = new StepBar(PanelFreeResult, {session, *edit, program, [this] { return document.IsUploaded(); },
                                            [this] { pnControl->Press(RunControlButton::Play); },
                                            [this](const BoardState& before, const BoardState& after) {
                                                MarkStepChanges(before, after);
                                            },
                                            [this](const QString& text) { Announce(text); }});
    stepBar->setGeometry(11, 489 - StepBar::kHeight, 483, StepBar::kHeight);

    Panel3    = Panel(PanelFreeResult, {10, 492, 483, 27}, QFrame::Raised, colour::clWhite);
    stNumLine = FramedText(Panel3, {5, 5, 132, 20}, DesignFont(Face::CourierNew, 15, true), colour::clBlue);
    stError   = FramedText(Panel3, {142, 5, 337, 20}, DesignFont(Face::Arial, 15, true), colour::clBlack);
}

// The parts that work over the text areas and the buttons.
void TMainForm::WireParts() {
    files       = std::make_unique<FileCommands>(FileCommands::Wiring{
        *this, *edit, document, environment, *btSaveToFile, *btPrintFile, *btExamples,
        [this] { return consoleMode != 0; },
        [this](const QString& text) { ShowMessage(text, colour::clBlue); }, [this] { ClearMessage(); }});
    consolePane = std::make_unique<ConsolePane>(
        *editConsol, ConsolePane::Wiring{session, [this](const QString& t) { Announce(t); }});
    programCommands = std::make_unique<ProgramCommands>(ProgramCommands::Wiring{
        *this, session, *edit, document, *stepBar, [this] { return consolePane->Running(); },
        [this] { return consoleMode != 0; },
        [this](const QString& text, const QColor& colour) {
            ShowMessage(text, colour, MessageAbout::Program);
        },
        [this](const QString& text, const QColor& colour) {
            ShowMessage(text, colour, MessageAbout::Upload);
        },
        [this](const QString& text) { Announce(text); }});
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

// ---------------------------------------------------------------------------------------------------
// The link's view of the window.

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
    if (reopened) UpdateBoardWindow();
}

// Стоп after a step or a stop at a mark, в Исходное after a reopened port: at once, not at the next
// tick, so a click on Старт right after it sends it.
void TMainForm::ShowRunControlDown(RunControlButton button) {
    pnControl->ShowDown(button);
}

// ---------------------------------------------------------------------------------------------------
// Keys.

// What the command table's keys do in the window, beside the keys every window has.
void TMainForm::BuildKeys() {
    // Step by step belongs to the editor: not while the console replaces it.
    const auto unlessConsole = [this](std::function<void()> run) {
        return [this, run] {
            if (!consoleMode) run();
        };
    };
    const auto press = [this](RunControlButton button) {
        return [this, button] { pnControl->Press(button); };
    };
    keys = std::make_unique<WindowKeys>(WindowKeys::Wiring{
        .window      = *this,
        .busy        = [this] { return ProgramBusy(); },
        .consoleMode = [this] { return consoleMode != 0; },
        .menuOpen    = [this] { return files->ChoosingExample(); },
        .help        = [this] { btHelpClick(); },
        .check       = [this] { btCheckClick(); },
        .upload      = [this] { btSendClick(); },
        .switchMode  = [this](QKeyEvent* key) { return FormKeyDown(key); },
        .commands    = {{"new", [this] { btNewClick(); }},
                        {"open", [this] { btLoadFromFileClick(); }},
                        {"save", [this] { btSaveToFileClick(); }},
                        {"print", [this] { btPrintFileClick(); }},
                        {"play", press(RunControlButton::Play)},
                        {"stop", press(RunControlButton::Stop)},
                        {"back", press(RunControlButton::Back)},
                        {"timeline", [this] { TimelineForm->Toggle(); }},
                        {"step", unlessConsole([this] { stepBar->Step(); })},
                        {"runToCursor", unlessConsole([this] { stepBar->RunToCursor(); })},
                        {"breakpoint", unlessConsole([this] { stepBar->ToggleBreakpoint(); })},
                        {"examples", [this] { btExamplesClick(); }},
                        {"lineAdvice", unlessConsole([this] { KeyLineAdvice(); })}},
        .otherKey    = [this](QObject* receiver, QKeyEvent* key) { return OtherKey(receiver, key); }});
}

bool TMainForm::OtherKey(QObject* receiver, QKeyEvent* key) {
    if (AccessKey(receiver, key) || consolePane->HistoryKey(receiver, *key)) return true;
    if (!consolePane->IsEnter(receiver, *key)) return false;
    editConsolKeyPress();
    return true;
}

void TMainForm::editConsolKeyPress() {
    consolePane->RunLastLine();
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
            arranger.KeepSideWindowsOver(widget->window());
    if (event->type() == QEvent::KeyPress && keys->Press(watched, static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::KeyRelease) keys->Release(*static_cast<const QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// The advice of the caret's line, for a user who cannot point at its wavy line: shown there and said.
void TMainForm::KeyLineAdvice() {
    const int line         = edit->CaretLine();
    bool invalid           = false;
    const std::string text = EditorLineBytes(edit->textCursor().block().text(), &invalid);
    const QString said     = ToQString(SayLineAdvice(line, text, invalid));
    QToolTip::showText(edit->viewport()->mapToGlobal(edit->cursorRect().bottomLeft()), said,
                       edit->viewport());
    Announce(said);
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
    // A visible help window is swapped for the other mode's; a hidden one stays hidden.
    QWidget* leavingHelp = toConsole ? static_cast<QWidget*>(HelpForm.get()) : HelpConsolForm.get();
    QWidget* comingHelp  = toConsole ? static_cast<QWidget*>(HelpConsolForm.get()) : HelpForm.get();
    if (leavingHelp->isVisible()) {
        comingHelp->show();
        leavingHelp->hide();
    }
    // The console must not stand under another window any more than the editor's message field.
    arranger.Arrange();
    // Every switch sends the board's program back to its initial state.
    ProcessMessages();
    pnControl->btBack->setChecked(true);
    session.RunControl(RunControlButton::Back);
    pnControl->ShowRunControlImages();
    ProcessMessages();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The help and settings buttons.

void TMainForm::btHelpClick() {
    QWidget* help = consoleMode ? static_cast<QWidget*>(HelpConsolForm.get()) : HelpForm.get();
    help->setVisible(!help->isVisible());
    arranger.Arrange();
}

void TMainForm::btParamClick() {
    if (!linkStarted || session.Busy()) return; // one opening at a time
    const std::string previousPort = iniFileData.portName;
    {
        TFormConfig dialog(environment.directory, this);
        dialog.exec();
    }
    ApplyEditorColors();
    if (iniFileData.portName != previousPort) OpenPort(iniFileData.portName);
}

// ---------------------------------------------------------------------------------------------------
// Closing.

// The window goes once the closing order has run; until then a close only starts it. A running
// operation of the session ends as on a time-out first (an upload's dialog closes with its failure).
void TMainForm::closeEvent(QCloseEvent* event) {
    if (linkClosed) {
        event->accept();
        return;
    }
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
    HelpConsolForm->hide();
    HelpForm->hide();
    if (BoardForm) BoardForm->hide();
    TimelineForm->hide();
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
