// The check (F5), the upload (F8) and the run (Ctrl+Enter) of the editor's program. The check shows its
// notice, stalls the exchange for a second while the window stays live, then checks the text as it
// stands; the keys and clicks meant for the window in that second reach it once the check has read the
// text. The upload judges the image first; the session then sends a running program back, judges the
// link and runs the upload, whose dialog shows its memo. The run is the core's sequence of the two and
// Старт (program_run.h); each of its steps is shown here as its own key shows it. All are the
// editor's: in the console they do nothing. Main thread only.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "document/program_document.h"
#include "link/board_session.h"
#include "link/program_run.h"
#include "link/waits.h"

class QEvent;
class QObject;
class QWidget;

namespace quorvel {

class ProgramEditor;
class StepBar;
class TFormLink;

class ProgramCommands {
  public:
    struct Wiring {
        QWidget& window; // the upload dialog's parent, whose input waits out the check
        BoardSession& session;
        ProgramEditor& editor;
        ProgramDocument& document;
        StepBar& stepBar;
        std::function<bool()> busy; // anything else that drops F5 and F8 (a console command)
        std::function<bool()> consoleMode;
        // The message field, speaking of the program or of an upload.
        std::function<void(const QString&text, const QColor&colour)> aboutProgram, aboutUpload;
        std::function<void(const QString& text)> announce;
        std::function<void()> runStarts; // what a press of Старт clears (the last step's marks)
    };

    explicit ProgramCommands(Wiring wiring) : w(std::move(wiring)), run(w.session) {}

    void Check();
    void Upload();
    void Run();
    // The check's pause or a run is under way: the window's commands wait.
    bool Checking() const { return checking || run.Active(); }
    // An event for the window during the check's pause: kept, and true.
    bool KeepForAfterTheCheck(QObject* receiver, QEvent* event);
    void Cut() { // the window closes
        checkPause.Cut();
        run.Cut();
    }
    const QStringList& LastUploadMemo() const { return lastUploadMemo; }

  private:
    void CheckNow(); // after the pause
    void CheckStarted();
    void ShowCheck(const CheckMessage& message, const QString& text);
    void RefuseNotChecked();
    UploadEvents ShownUpload(); // the dialog and its memo; the outcome shown as ShowUpload does
    void ShowUpload(UploadOutcome outcome);
    void ShowRunEnd(RunOutcome outcome);

    Wiring w;
    ProgramRun run;
    bool checking = false;
    HeldPause checkPause; // the check's second: the exchange stalls, the window lives
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> keptForAfterTheCheck;
    QPointer<TFormLink> uploadDialog; // open while an upload runs
    QStringList lastUploadMemo;       // of the last upload dialog
};

} // namespace quorvel
