// TMainForm: the main window, the hub of the program. It owns the link (the scheduler with the
// pending-request flags and reply state, and the port owner), the checked program, the editor and
// console, the monitor panel with run control, and the closing order. Main thread only.
#pragma once

#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "language/program_check.h"
#include "link/exchange_scheduler.h"
#include "link/kxcom.h"
#include "ui/dialogs.h"

class QButtonGroup;
class QFrame;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QTimer;
class QToolButton;

namespace quorvel {

class VirtualBoard;
class THelpForm;
class THelpConsolForm;
class TVirtualBoardForm;
struct Waits;

// Prints a program in a monospace font with line numbers, under a header line with the file's name,
// the date and "page n of m". False when the printer cannot be started.
bool PrintProgram(QPrinter& printer, const QStringList& lines, const QString& name);

// The console's four first lines, as it starts and as ">очистить" writes them.
const QStringList& ConsoleHeader(bool afterClear);

// Where the program finds Quorvel.ini, Res/ and its default program file (ends with '/').
// The virtual board's EEPROM, in the program's directory.
inline constexpr const char* kVirtualEepromFile = "virtual_board.eeprom";

struct ProgramEnvironment {
    std::string directory;
};

class TMainForm : public QWidget, public LinkView {
    Q_OBJECT

  public:
    explicit TMainForm(ProgramEnvironment environment, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Handlers.
    void FormClose();
    bool FormKeyDown(QKeyEvent* key); // true when it took the key (F10)
    void TmTimer();
    void btPlayClick();
    void btStopClick();
    void btBackClick();
    void btCheckClick();
    void btSendClick();
    void btHelpClick();
    void editConsolKeyPress(); // Enter in the console
    void btNewClick();
    void btLoadFromFileClick();
    void btSaveToFileClick();
    void btPrintFileClick();
    void btParamClick();
    void ApplyEditorColors();
    void SetStatusText(int panel, const QString& text);
    // The close that a stop signal asks for: errors go to standard error, never to a box.
    void CloseFromSignal();
    // Opens the port and shows or closes the virtual board's window to match.
    void OpenPort(const std::string& portName);

    // LinkView.
    void ShowPortState(const std::string& text) override;
    void ErrorBeep() override;
    void ShowMessageBox(const std::string& text) override;
    void ShowEepromError() override;
    RunControlButton RunControlDown() const override;

    void ShowMessage(const QString& text, const QColor& colour); // stError with its colour
    const ProgramEnvironment& Environment() const { return environment; }
    VirtualBoard* Board() const { return virtualBoard.get(); }

    // Controls.
    QToolButton *btNew, *btLoadFromFile, *btSaveToFile, *btPrintFile, *btParam, *btHelp, *btCheck, *btSend;
    QFrame* PanelFreeResult;
    QPlainTextEdit* edit;
    QPlainTextEdit* editConsol;
    QFrame* Panel3;
    QLabel *stNumLine, *stError;
    QFrame* pnControl;
    QFrame* stBar;
    std::array<QLabel*, 3> stBarPanels{};
    QTimer* Tm;
    // Monitor panel.
    QLabel* stStep;
    std::array<QLabel*, 7> stP{}, stPd{};
    std::array<QLabel*, 6> stKey{};
    std::array<QLabel*, 4> stRele{}, stButton{};
    QLabel *stVarA, *stVarB;
    QFrame* Panel1;
    QToolButton *btPlay, *btStop, *btBack;
    QButtonGroup* runControlGroup;
    QFrame *ledRun, *ledStop, *ledBack;

    // State.
    QPixmap glyphPlayUp, glyphPlayDown, glyphStopUp, glyphStopDown, glyphBackUp, glyphBackDown;
    QString saveFileName, openFileName;
    std::uint8_t consoleMode = 0;
    std::uint8_t playWasDown = 0, stopWasDown = 0, backWasDown = 0;
    std::int32_t knownTextLength = 0, textLength = 0;
    std::int32_t tickCount = 0;
    QStringList lastUploadMemo; // the memo of the last upload dialog, kept for tests
    QString printName;          // the file last opened or saved, named in the printout's header

    // The virtual board outlives the port owner: declared before it, so destroyed after it.
    std::unique_ptr<VirtualBoard> virtualBoard;
    CheckedProgram program; // programImage, labelTable, imageWordCount
    ExchangeScheduler link; // the pending flags, reply state and boardStatus
    std::unique_ptr<TKXCOM> kxcom;
    // The help windows live for the whole run beside the main window.
    std::unique_ptr<THelpForm> HelpForm;
    std::unique_ptr<THelpConsolForm> HelpConsolForm;
    // The virtual board's window, while the port is "VIRTUAL".
    std::unique_ptr<TVirtualBoardForm> BoardForm;
    void UpdateBoardWindow();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool HandleAppMessage(QObject* receiver, QKeyEvent* key);
    bool IsConsoleEnter(QObject* receiver, const QKeyEvent* key) const;
    void AddConsoleLine(const QString& line);
    void ReplaceConsoleLine(int index, const QString& line);
    QString ConsoleTransaction(bool& flag, const Waits& waits, bool eeprom);
    void BuildForm();
    void BuildMonitorPanel();
    void LoadGlyphs();
    void ShowGlyph(QToolButton* button, const QPixmap& glyph);
    void ShutDownLink();
    int EditorTextLength() const;
    void AcceptTextAsUnchanged(); // after New, Open, Save: the text counts as unchanged

    ProgramEnvironment environment;
    bool closing           = false;
    bool consoleBusy       = false;
    bool closingFromSignal = false;
};

} // namespace quorvel
