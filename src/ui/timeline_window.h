// The timeline window: the board's signals over the last minutes (TimelineView), with Pause and the
// exports (CSV of the whole record, PNG of the view as shown). It shows the board session's record,
// which runs for the whole run of the program whether the window is open or not: from the status
// blocks that arrive, or, on the virtual board, from the board's own record of each change at its
// machine's time.
// Opened by its tool button and Ctrl+T; it stands where the main window's placement rule puts it
// (placement.h: below or beside the main window, else over the parts that give way first, never over
// the run control or the board's buttons while the screen has room), with its ports folded where it is
// shorter than its own size; it shows without taking the keyboard from where the user types. Main
// thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "protocol/status_recorder.h"
#include "task/task.h"
#include "task/task_checker.h"

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace quorvel {

class TimelineView;

class TTimelineForm : public QWidget {
    Q_OBJECT

  public:
    TTimelineForm(StatusRecorder& record, std::string programDirectory, QWidget* mainForm);
    // Where its frame goes when it opens (the main window's rule; it may move the main window too).
    void SetPlacement(std::function<QRect()> where) { placement = std::move(where); }
    // Places it again at `frame` while it is open, unless the user moved or resized it since it was placed.
    void Follow(const QRect& frame);

    // The tool button that opens and closes the window, in the main window's tool bar.
    QToolButton* MakeToolButton(QWidget* toolBar);
    // The record changed its feed (the virtual board's own changes, or the status blocks).
    void FeedChanged();
    void Toggle();
    // A lesson task's run at the moment of one of its checks: the run's record in place of the board's,
    // paused there with what the check expected marked. Letting Pause go brings the board back, live.
    void ShowTaskRun(const Task& task, const TaskVerdict& verdict, const CheckVerdict& check);
    bool ShowingTaskRun() const { return showingRun; }
    void ShowBoard(); // the board's record again, live: a run shown no longer stands for the program
    bool SaveCsv();   // false when cancelled or failed
    bool SavePng();

    StatusRecorder& Recorder() { return recorder; }
    TimelineView* view;
    QToolButton* btPause;
    QPushButton *btCsv, *btPng;
    QLabel* stInfo;
    QToolButton* toolButton = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void Place(const QRect& frame);
    void KeepPlacedFrame();
    void ShowInfo();
    std::optional<QString> AskFile(const QString& title, const QString& filter, const QString& suffix);

    StatusRecorder& recorder;
    StatusRecorder taskRun; // the last task check's run, while shown
    bool showingRun = false;
    std::string directory;
    QWidget* mainWindow;
    std::function<QRect()> placement;
    QRect placedFrame;  // where it was placed last
    QSize placedClient; // the size that gave it
    QTimer* infoTimer;
};

} // namespace quorvel
