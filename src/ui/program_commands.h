// The check (F5) and the upload (F8) of the editor's program. The check shows its notice, stalls the
// exchange for a second while the window stays live, then checks the text as it stands; the keys and
// clicks meant for the window in that second reach it once the check has read the text. The upload
// judges the image first; the session then sends a running program back, judges the link and runs
// the upload, whose dialog shows its memo. Both are the editor's: in the console they do nothing.
// Main thread only.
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
    };

    explicit ProgramCommands(Wiring wiring) : w(std::move(wiring)) {}

    void Check();
    void Upload();
    bool Checking() const { return checking; } // the check's pause runs
    // An event for the window during the check's pause: kept, and true.
    bool KeepForAfterTheCheck(QObject* receiver, QEvent* event);
    void Cut() { checkPause.Cut(); } // the window closes
    const QStringList& LastUploadMemo() const { return lastUploadMemo; }

  private:
    void CheckNow(); // after the pause
    void UploadDone(UploadOutcome outcome);

    Wiring w;
    bool checking = false;
    HeldPause checkPause; // the check's second: the exchange stalls, the window lives
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> keptForAfterTheCheck;
    QPointer<TFormLink> uploadDialog; // open while an upload runs
    QStringList lastUploadMemo;       // of the last upload dialog
};

} // namespace quorvel
