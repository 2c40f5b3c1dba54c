// The timeline's picture: one row per signal of the board against time, read from a StatusRecorder.
// Bit rows (port bits, relays, keys, buttons) as logic levels, value rows (a port collapsed, the note,
// А, В, the step) as stepped lines with the value written where it changes; a time axis in seconds
// from the record's start. Live, its right edge is now; the wheel zooms in time, a drag pans (and
// freezes the view), hovering shows the time and every value under the cursor, a click on a port's
// name opens or collapses its bits. Main thread only.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "link/status_signals.h"

class QScrollBar;
class QTimer;

namespace quorvel {

class StatusRecorder;
struct RecordedChange;

struct TimelineRow {
    Signal signal;
    int bit; // 0..7 for a bit row; -1 for a value row
    QString name;
    int y = 0, height = 0;
};

class TimelineView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kLabelWidth = 96;
    static constexpr int kAxisHeight = 24;
    static constexpr int kFrameMs    = 100; // 10 frames a second: smooth enough, and half the cost of 20
    static constexpr double kDefaultSpanMs = 10000;

    explicit TimelineView(const StatusRecorder& recorder, QWidget* parent = nullptr);

    void SetPaused(bool paused); // frozen where it stands; recording goes on
    bool Paused() const { return paused; }
    void SetNoteShown(bool shown); // the note is known on the virtual board only
    void SetPortOpen(int port, bool open);
    bool PortOpen(int port) const { return portOpen[static_cast<std::size_t>(port - 1)]; }
    const std::vector<TimelineRow>& Rows() const { return rows; }
    double SpanMs() const { return spanMs; }
    std::int64_t RightMs() const;         // the time at the plot's right edge
    int Frames() const { return frames; } // pictures drawn so far

  signals:
    void pausedChanged(bool paused);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void BuildRows();
    void Tick();
    QRect PlotRect() const;
    double X(std::int64_t ms, std::int64_t rightMs) const;
    void PaintBackground();
    void DrawRow(QPainter& p, const TimelineRow& row, int y, const std::vector<RecordedChange>& changes,
                 std::int64_t rightMs, std::int64_t knownUntil) const;
    void DrawAxis(QPainter& p, std::int64_t rightMs, std::int64_t originMs) const;
    void DrawCursor(QPainter& p, std::int64_t rightMs, std::int64_t originMs) const;

    const StatusRecorder& recorder;
    std::vector<TimelineRow> rows;
    std::array<bool, 7> portOpen{true, false, false, false, false, false, false};
    bool noteShown    = false;
    int contentHeight = 0;
    QScrollBar* scroll;
    QPixmap background; // PaintBackground
    bool backgroundValid = false;
    QTimer* frameTimer;

    bool paused                 = false;
    std::int64_t frozenMs       = 0; // the right edge while paused
    double spanMs               = kDefaultSpanMs;
    int hoverX                  = -1;
    bool dragging               = false;
    int dragFromX               = 0;
    std::int64_t dragFromMs     = 0;
    std::uint64_t drawnRevision = 0;
    std::int64_t drawnColumn    = -1;
    int frames                  = 0;
};

// A signal's value as the timeline writes it: a number, or the note's name.
QString SignalText(Signal signal, unsigned value);

} // namespace quorvel
