// TMainForm: the main window, the composition root of the program. It owns the session with the board,
// the checked program with its document and the 100 ms timer, and wires the parts that do the work:
// its controls in their layout (MainControls), the monitor panel (MonitorPanel), the console
// (ConsolePane), the file commands (FileCommands), the check and the upload (ProgramCommands), the step
// bar (StepBar), the windows beside it and where they stand (SideWindows), and the keys (WindowKeys,
// KeyboardAccess). Itself it keeps the link's start, the switch to the console and back, the message
// field and the closing order. Main thread only.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "board/virtual_board.h"
#include "document/program_document.h"
#include "link/board_session.h"
#include "link/waits.h"
#include "ui/console_pane.h"
#include "ui/file_commands.h"
#include "ui/keyboard_access.h"
#include "ui/main_controls.h"
#include "ui/monitor_panel.h"
#include "ui/program_commands.h"
#include "ui/program_environment.h"
#include "ui/share_command.h"
#include "ui/side_windows.h"
#include "ui/status_bar.h"
#include "ui/task_commands.h"
#include "ui/window_keys.h"

class QKeyEvent;
class QTimer;

namespace quorvel {

class StepBar;
class Announcer;

class TMainForm : public QWidget, public LinkView, public MainControls {
    Q_OBJECT

  public:
    explicit TMainForm(ProgramEnvironment environment, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Handlers.
    void FormClose();
    bool FormKeyDown(QKeyEvent* key); // true when it took the key (F10)
    void TmTimer();
    void CheckTextChange(); // the timer's, once a second: a changed text voids the checked program
    void btCheckClick() { programCommands->Check(); }
    void btSendClick() { programCommands->Upload(); }
    void btHelpClick() { sides->ToggleHelp(); }
    void editConsolKeyPress() { consolePane->RunLastLine(); } // Enter in the console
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

    // LinkView.
    void ShowPortState(const std::string& portName, PortState state) override;
    void ErrorBeep() override;
    void ShowMessageBox(const std::string& text) override;
    void ShowEepromError() override;
    void PortRetryEnded(bool reopened) override;
    void ShowRunControlDown(RunControlButton button) override { pnControl->ShowDown(button); }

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
    THelpForm& CommandHelp() const { return sides->CommandHelp(); }
    THelpConsolForm& ConsoleHelp() const { return sides->ConsoleHelp(); }
    TVirtualBoardForm* BoardWindow() const { return sides->BoardWindow(); }
    TTimelineForm& Timeline() const { return sides->Timeline(); }
    WindowArranger& Arranger() { return sides->Arranger(); }
    const ProgramDocument& Document() const { return document; }
    QString OpenFileName() const { return QString::fromStdString(document.OpenFileName()); }
    QString SaveFileName() const { return QString::fromStdString(document.SaveFileName()); }
    bool HasUnsavedChanges() const { return files->HasUnsavedChanges(); }
    const QStringList& LastUploadMemo() const { return programCommands->LastUploadMemo(); }
    const ConsoleHistory& ConsoleCommands() const { return consolePane->History(); }
    TaskCommands& Tasks() { return *tasks; }
    TTaskForm& TaskWindow() const { return sides->TaskWindow(); }
    // A test is on and a lesson task open: the help, the examples and the rest a test closes are gone.
    bool InTest() const;
    QLabel* stTest; // says so while InTest(), in the help button's place

    MonitorPanel* pnControl; // the board's state and run control, while the link is up
    StepBar* stepBar; // Шаг, До курсора, Медленно and what a step did, under the editor
    MainStatusBar* stBar;
    Announcer* announcer; // says the outcomes to a screen reader

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildForm();
    void WireParts();
    std::vector<WindowKeys::Command> Commands(); // what the table's commands and the tool bar do here
    void StartLink();                            // the first open, the first request, the keys and the timer
    void ScheduleStartLink();
    void Announce(const QString& text);
    void ClearStepChanges(); // the marks of the last step go with the next step or a run
    void ShowLinkState();
    void ShowTestMode(); // the tool bar and the indicator as InTest() has it

    QTimer* Tm;
    QTimer* recoveryTimer; // keeps unsaved work in the recovery file every so often
    std::uint8_t consoleMode = 0;
    std::int32_t tickCount   = 0;

    ProgramEnvironment environment;
    CheckedProgram program; // programImage, labelTable, imageWordCount
    // The program's text: its file, whether it is saved, whether the image stands for it and is on the
    // board, and the recovery file.
    ProgramDocument document;
    // The built-in board for the whole run, attached to the session: it outlives the session.
    VirtualBoard virtualBoard;
    // The port, the exchange and the record of the board's state.
    BoardSession session;
    std::unique_ptr<SideWindows> sides; // goes before the session: the timeline reads its record
    std::unique_ptr<ConsolePane> consolePane;
    std::unique_ptr<FileCommands> files;
    std::unique_ptr<ProgramCommands> programCommands;
    std::unique_ptr<TaskCommands> tasks;
    std::unique_ptr<ShareCommand> share;
    std::unique_ptr<WindowKeys> keys; // the keys of every window of the program
    std::unique_ptr<KeyboardAccess> access;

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
