// The timeline window: the board's signals over the last minutes (TimelineView), with Pause and the
// exports (CSV of the whole record, PNG of the view as shown). It owns the record, which runs for the
// whole run of the program whether the window is open or not: from the status blocks that arrive,
// or, on the virtual board, from the board's own record of each change at its machine's time.
// Opened by its tool button and Ctrl+T; it stands on the screen, below the main window where there
// is room, else low and compact at the bottom of the screen, leaving the main window's tool bar, the
// top of its editor and its run control in view as far as the screen allows; it shows without taking
// the keyboard from where the user types. Main thread only.
#pragma once

#include <QWidget>
#include <string>

#include "link/status_recorder.h"

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace quorvel {

class ExchangeScheduler;
class TimelineView;
class VirtualBoard;

class TTimelineForm : public QWidget {
    Q_OBJECT

  public:
    TTimelineForm(ExchangeScheduler& link, std::string programDirectory, QWidget* mainForm);
    ~TTimelineForm() override;
    // A part of the main window that the timeline's placement leaves in view where the screen allows.
    void KeepInView(const QWidget* widget) { keepInView = widget; }

    // The tool button that opens and closes the window, in the main window's tool bar.
    QToolButton* MakeToolButton(QWidget* toolBar);
    // Records the virtual board's own changes while it is the board (null: the status blocks).
    void FollowBoard(VirtualBoard* board);
    void Toggle();
    bool SaveCsv(); // false when cancelled or failed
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
    void Place();
    void ShowInfo();
    std::optional<QString> AskFile(const QString& title, const QString& filter, const QString& suffix);

    StatusRecorder recorder;
    ExchangeScheduler& link;
    std::string directory;
    QWidget* mainWindow;
    const QWidget* keepInView = nullptr;
    VirtualBoard* followed    = nullptr;
    bool placed               = false;
    QTimer* infoTimer;
};

} // namespace quorvel
