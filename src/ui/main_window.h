// TMainForm: the main window, the composition root of the program. It owns the session with the board,
// the checked program and its document, the side windows and the 100 ms timer, and wires the parts
// that do the work: the monitor panel (MonitorPanel), the console (ConsolePane), the file commands
// (FileCommands), the step bar (StepBar) and where the windows stand (WindowArranger). Itself it keeps
// the keys, the check and the upload, the link's view and the closing order: main_window.cpp (start-up,
// keys, closing, the link's view), main_window_program.cpp (check and upload), main_window_timer.cpp (the
// timer) and main_window_access.cpp (reaching things by keys and hearing them). Main thread only.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/virtual_board.h"
#include "document/examples.h"
#include "document/program_document.h"
#include "language/program_check.h"
#include "link/board_session.h"
#include "link/waits.h"
#include "ui/console_pane.h"
#include "ui/dialogs.h"
#include "ui/file_commands.h"
#include "ui/monitor_panel.h"
#include "ui/placement.h"
#include "ui/program_commands.h"
#include "ui/program_editor.h"
#include "ui/program_environment.h"
#include "ui/status_bar.h"
#include "ui/window_arranger.h"
#include "ui/window_keys.h"

class QButtonGroup;
class QFrame;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QTimer;
class QToolButton;

namespace quorvel {

class TFormLink;
class THelpForm;
class THelpConsolForm;
class TVirtualBoardForm;
class TTimelineForm;
class StepBar;
class Announcer;

class TMainForm : public QWidget, public LinkView {
    Q_OBJECT

  public:
    explicit TMainForm(ProgramEnvironment environment, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Handlers.
    void FormClose();
    bool FormKeyDown(QKeyEvent* key); // true when it took the key (F10)
    void TmTimer();
    void btCheckClick() { programCommands->Check(); }
    void btSendClick() { programCommands->Upload(); }
    void btHelpClick();
    void editConsolKeyPress(); // Enter in the console
    void btNewClick() { files->New(); }
    void btLoadFromFileClick() { files->Open(); }
    void btExamplesClick() { files->Examples(); }
    void btSaveToFileClick() { files->Save(); }
    void btPrintFileClick() { files->Print(); }
    void btParamClick();
    void ApplyEditorColors();
    // The close that a stop signal asks for: errors go to standard error, never to a box.
    void CloseFromSignal();
    // Opens the port and shows or closes the virtual board's window to match; opened runs after.
    void OpenPort(const std::string& portName, std::function<void()> opened = {});

    // The timer's steps, in the order it runs them.
    void ShowLineCounter();
    void ShowClock() { stBar->ShowClock(); }
    void CheckTextChange(); // once a second: a changed text voids the checked program
    void ShowLinkState();
    void ShowRunningLine(); // the editor marks the line of the word the board runs

    // LinkView.
    void ShowPortState(const std::string& portName, PortState state) override;
    void ErrorBeep() override;
    void ShowMessageBox(const std::string& text) override;
    void ShowEepromError() override;
    void PortRetryEnded(bool reopened) override;
    void ShowRunControlDown(RunControlButton button) override;

    // What the message field speaks of, so that what no longer holds can go: an upload's outcome once
    // another board is on the port, anything of the program's once the console replaces the editor.
    enum class MessageAbout { Other, Program, Upload };
    void ShowMessage(const QString& text, const QColor& colour, MessageAbout about = MessageAbout::Other);
    void ClearMessage(); // stError empty

    // State, as far as others need to see it.
    BoardSession& Session() { return session; }
    ExchangeScheduler& Link() { return session.Link(); }
    const ExchangeScheduler& Link() const { return session.Link(); }
    const CheckedProgram& Program() const { return program; }
    bool ConsoleMode() const { return consoleMode != 0; }
    bool PortOwnerAlive() const { return session.Started(); }
    bool LinkStarted() const { return linkStarted; } // the port's first opening has run
    const ProgramEnvironment& Environment() const { return environment; }
    // A check (its pause), an upload or a console command runs: F5, F8, the file keys and a second
    // Enter in the console are dropped meanwhile.
    bool ProgramBusy() const {
        return programCommands->Checking() || consolePane->Running() || session.Busy();
    }
    bool Closing() const { return closing; }   // the closing order runs or has run
    bool Closed() const { return linkClosed; } // the closing order has run: the window has gone
    VirtualBoard& Board() { return virtualBoard; }
    THelpForm& CommandHelp() const { return *HelpForm; }
    THelpConsolForm& ConsoleHelp() const { return *HelpConsolForm; }
    TVirtualBoardForm* BoardWindow() const { return BoardForm.get(); }
    TTimelineForm& Timeline() const { return *TimelineForm; }
    const ProgramDocument& Document() const { return document; }
    QString OpenFileName() const { return QString::fromStdString(document.OpenFileName()); }
    QString SaveFileName() const { return QString::fromStdString(document.SaveFileName()); }
    bool HasUnsavedChanges() const { return files->HasUnsavedChanges(); }
    const QStringList& LastUploadMemo() const { return programCommands->LastUploadMemo(); }
    const ConsoleHistory& ConsoleCommands() const { return consolePane->History(); }
    // Where the windows stand: the main window, the board's, the help windows and the timeline.
    WindowArranger& Arranger() { return arranger; }

    // Controls.
    QToolButton *btNew, *btLoadFromFile, *btExamples, *btSaveToFile, *btPrintFile, *btParam, *btHelp,
        *btCheck, *btSend, *btTimeline;
    ProgramEditor* edit;
    QPlainTextEdit* editConsol;
    QLabel *stNumLine, *stError;
    MonitorPanel* pnControl; // the board's state and run control, while the link is up
    StepBar* stepBar; // Шаг, До курсора, Медленно and what a step did, under the editor
    MainStatusBar* stBar;
    Announcer* announcer; // says the outcomes to a screen reader

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildKeys();
    bool OtherKey(QObject* receiver, QKeyEvent* key); // reaching things, the console's keys
    // Reaching things by keys and hearing them (main_window_access.cpp).
    void BuildAccess();
    void Announce(const QString& text);
    void AnnounceLinkState();
    void StepTextZoom(int direction); // +1, -1, or 0 for the design's size
    bool AccessKey(QObject* receiver, QKeyEvent* key);
    bool CloseSideWindow(QWidget* window);
    void KeyLineAdvice(); // F3
    // The monitor's cells (and the board window's lamps) that the last step changed; cleared by the
    // next step or a run.
    void MarkStepChanges(const BoardState& before, const BoardState& after);
    void ClearStepChanges();
    void BuildForm();
    void BuildToolBar();
    void BuildTextAreas();
    void WireParts();
    void BuildSideWindows();
    void SetTabOrder();
    void StartLink(); // the port owner, the first open, the first request, the keys and the timer
    void ScheduleStartLink();
    void UpdateBoardWindow();

    QFrame* PanelFreeResult;
    QFrame* Panel3;
    QTimer* Tm;

    std::uint8_t consoleMode = 0;
    QTimer* recoveryTimer; // keeps unsaved work in the recovery file every so often
    std::int32_t tickCount = 0;

    ProgramEnvironment environment;
    CheckedProgram program; // programImage, labelTable, imageWordCount
    // The program's text: its file, whether it is saved, whether the image stands for it and is on the
    // board, and the recovery file.
    ProgramDocument document;
    // The built-in board for the whole run, attached to the session: it outlives the session.
    VirtualBoard virtualBoard;
    // The port, the exchange and the record of the board's state.
    BoardSession session;
    // The help windows live for the whole run beside the main window.
    std::unique_ptr<THelpForm> HelpForm;
    std::unique_ptr<THelpConsolForm> HelpConsolForm;
    std::unique_ptr<ConsolePane> consolePane;         // over editConsol
    std::unique_ptr<FileCommands> files;              // over edit and the file buttons
    std::unique_ptr<WindowKeys> keys;                 // the keys of every window of the program
    std::unique_ptr<ProgramCommands> programCommands; // the check and the upload
    // The virtual board's window, while the port is "VIRTUAL".
    std::unique_ptr<TVirtualBoardForm> BoardForm;
    // The timeline over the session's record, for the whole run; destroyed before the session.
    std::unique_ptr<TTimelineForm> TimelineForm;
    WindowArranger arranger{
        {*this, HelpForm, HelpConsolForm, BoardForm, TimelineForm, [this] { return consoleMode != 0; }}};

    bool closing              = false;
    bool closingFromSignal    = false;
    bool firstShown           = false;
    bool startScheduled       = false;
    bool linkStarted          = false;
    MessageAbout messageAbout = MessageAbout::Other; // what stError shows now
    std::optional<bool> announcedLinkUp;             // the link state last announced
    bool linkClosed = false;                         // the closing order has run: the window may go
    HeldPause startPause;                            // before the first request, at the start
};

} // namespace quorvel
