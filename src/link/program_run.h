// The run key: the editor's program checked, uploaded and started in one step. The check runs as F5
// runs it (its notice, the second in which the exchange stalls, then the text as it stands), the
// upload as F8 runs it (a running program back first, the link's test, the query and the image), then
// Старт, judged by the board's taking it and answering a poll after it. The first step that fails ends
// the run, and says so as that step says it on its own key; nothing after it is done (a program that
// fails its check sends nothing). The window and the page both run it; neither chains the steps.
//
// Threads: main thread only; an operation on the main loop that reports its end by callback.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "document/program_document.h"
#include "link/board_session.h"
#include "link/waits.h"

namespace quorvel {

// What the message field says of the start, when the run gets that far.
inline constexpr std::string_view kRunStartedText     = "запуск программы...ОК";
inline constexpr std::string_view kRunStartFailedText = "запуск программы...ОШИБКА";

// Where a run ended: Started is the only success.
enum class RunOutcome {
    Started,
    CheckFailed,  // the check's message said why
    NotChecked,   // it passed, but made no word to load (comments alone): the upload's refusal
    NoLink,       // the upload found no board: its refusal
    UploadFailed, // the upload's memo and its message said why
    StartFailed,  // Старт was not taken, or the board did not answer after it
    Cut,          // the window closed meanwhile: nothing more is shown
};

struct RunEvents {
    std::function<void()> checkStarted; // the check's notice; its second follows
    // The program's text as it stands once the second is over (UTF-8); read again to judge whether
    // the board's image is still that of the text when the upload ends.
    std::function<std::string()> text;
    std::function<void(const CheckMessage&, const std::string& checkedText)> checked; // as F5 shows it
    std::function<void()> notChecked; // as F8 refuses a program with nothing to load
    // As F8 runs the upload: its start, memo and outcome (shown as F8 shows it; NoLink too).
    UploadEvents upload;
    std::function<void()> starting; // Старт goes to the board now (what a press of Старт clears, clears)
    std::function<void(RunOutcome)> done;
};

class ProgramRun {
  public:
    explicit ProgramRun(BoardSession& session);
    ~ProgramRun();
    ProgramRun(const ProgramRun&)            = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // document: the program's, which takes the check and the upload's end; it outlives the run.
    // Dropped while a run or another operation of the session runs.
    void Start(ProgramDocument& document, RunEvents events);
    bool Active() const { return active; }
    // The check's second runs: the window keeps its input for after the check, as F5 does.
    bool Checking() const { return checkPause.Active(); }
    // The window closes: the run ends where it is, done(Cut) at once; the session's closing ends an
    // upload under way.
    void Cut();

  private:
    void Check();
    void Upload();
    void Uploaded(UploadOutcome outcome);
    void StartProgram();
    void Finish(RunOutcome outcome);

    BoardSession& session;
    ProgramDocument* document = nullptr;
    RunEvents events;
    bool active = false;
    bool cut    = false;
    HeldPause checkPause;
    BoundedWait take, answer;
    int progressListener        = 0;
    std::shared_ptr<char> alive = std::make_shared<char>();
};

} // namespace quorvel
