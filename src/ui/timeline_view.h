// The timeline's picture: one row per signal of the board against time, read from a StatusRecorder.
// Bit rows (port bits, relays, keys, buttons) as logic levels, value rows (a port collapsed, the note,
// А, В, the step) as stepped lines with the value written on its line where it changes, and the row's
// highest and lowest value beside its name; a time axis in seconds since the program's last start (the
// record's start before any), each start marked. Live, its right edge is now; the wheel zooms in time, a drag
// pans (and freezes the view), hovering shows the time and every value under the cursor, a click on a port's
// name opens or collapses its bits. Main thread only.
//
// The plot is kept in a picture of its own. Live, each frame moves it left by the whole pixel columns
// the time advanced and draws only what that exposed or what the new changes touched: the newest
// strip, a value's name that now has room, the names held at the left edge, a value row whose scale
// moved. Anything else (a zoom, a pan, a resize, Pause, rows opened or scrolled) draws it whole.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "protocol/status_recorder.h"
#include "protocol/status_signals.h"
#include "ui/accessibility.h"

class QScrollBar;
class QTimer;

namespace quorvel {

struct TimelineRow {
    Signal signal;
    int bit; // 0..7 for a bit row; -1 for a value row
    QString name;
    int y = 0, height = 0;
};

class TimelineView : public QWidget, public PaintedParts {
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
    std::int64_t RightMs() const;         // the time at the plot's right edge, as last drawn
    int Frames() const { return frames; } // pictures drawn so far
    int ContentHeight() const { return contentHeight; }
    std::int64_t AxisOriginMs() const { return AxisOrigin(); } // the time the axis shows as 0 s
    // The picture as it stands, with every row that is open (those scrolled out of view too).
    QImage WholePicture() const;
    // The clock the live view follows (the steady clock unless a test sets its own).
    void SetClock(std::function<std::int64_t()> now) { clock = std::move(now); }
    // One frame: brings the plot up to the clock's time and the record's news (the frame timer's
    // tick while the view is shown and live).
    void Tick();
    // Every row's value now (or where the view is paused) and its last change in view, as a screen
    // reader reads them: the picture in words.
    std::vector<PaintedPart> AccessibleParts() const override;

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
    // One level of a row: from its time until the next step's.
    struct Step {
        std::int64_t ms;
        unsigned value;
        bool known;
    };
    // A row as the plot's picture shows it, to tell what a frame must draw again.
    struct RowDrawn {
        std::vector<Step> steps;           // those in view
        unsigned low = UINT_MAX, high = 0; // the known values' range (the scale of a value row)
        std::int64_t namedMs = -1;         // the newest step whose value is written
        int heldWidth        = 0;          // the room a value held at the left edge takes
    };

    void BuildRows();
    void Invalidate(); // the plot's picture is drawn whole next time
    QRect PlotRect() const;
    int RowsHeight() const { return height() - kAxisHeight; }
    int Offset() const; // the vertical scroll
    double PxPerMs() const { return PlotRect().width() / spanMs; }
    std::int64_t LiveColumn() const;
    double X(std::int64_t ms) const; // in the widget, for the right edge last drawn
    std::int64_t TickMs() const;     // the time between two ticks of the axis
    std::int64_t AxisOrigin() const; // the time shown as 0 s
    // Brings the plot's picture to the right edge at `column` (columns of the time axis since the
    // clock's zero), drawing only what changed where it can.
    void DrawPlot(double column);
    RowDrawn Measure(std::size_t index) const;
    bool Named(const TimelineRow& row, const std::vector<Step>& steps, std::size_t i) const;
    int TextWidth(const QString& text) const;
    // Draws the plot over [fromX, toX) of the widget: every row, or the row `only`.
    void DrawBand(QPainter& p, int fromX, int toX, int only = -1) const;
    void DrawRow(QPainter& p, std::size_t index, int y, int fromX, int toX) const;
    void DrawAxis(QPainter& p) const;
    void DrawCursor(QPainter& p) const;
    void DrawScales(QPainter& p) const; // a value row's highest and lowest value in view, by its name
    double Level(std::size_t index, int y, unsigned value) const; // where a row draws a value
    void PaintBackground();

    const StatusRecorder& recorder;
    std::vector<TimelineRow> rows;
    std::array<bool, 7> portOpen{true, false, false, false, false, false, false};
    bool noteShown    = false;
    int contentHeight = 0;
    QScrollBar* scroll;
    QPixmap background; // the paper, the names and the rules: drawn again only when the rows change
    bool backgroundValid = false;
    QTimer* frameTimer;
    std::function<std::int64_t()> clock;
    QFont valueFont;
    mutable QHash<QString, int> textWidths;

    // The plot's picture and what it was drawn from.
    QPixmap plot;
    bool plotValid              = false;
    double drawnColumn          = 0;  // the right edge, in columns since the clock's zero
    std::int64_t drawnEndMs     = 0;  // the record is drawn up to here
    std::int64_t drawnNewest    = -1; // the newest change drawn
    std::int64_t drawnOrigin    = -1;
    std::uint64_t drawnRevision = 0;
    std::vector<RecordedChange> changes; // those that shape the view
    std::vector<RowDrawn> drawnRows;
    std::vector<std::int64_t> drawnStarts; // the program's starts in view
    bool scalesMoved = false;              // the last picture changed a value row's scale

    bool paused             = false;
    std::int64_t frozenMs   = 0; // the right edge while paused
    double spanMs           = kDefaultSpanMs;
    int hoverX              = -1;
    bool dragging           = false;
    int dragFromX           = 0;
    std::int64_t dragFromMs = 0;
    int frames              = 0;
};

// A signal's value as the timeline writes it: a number, or the note's name.
QString SignalText(Signal signal, unsigned value);

} // namespace quorvel
