// The timeline's picture, painted from the core's model of it (view/timeline_model.h): the rows of
// the board's signals against time, the axis, the values under the pointer. The model decides every
// row, step, tick, label and what each frame draws; this widget paints it, keeps the pictures, and
// hands the wheel, the drag, the clicks and the scroll bar to the model. Main thread only.
//
// The plot is kept in a picture of its own. Live, each frame moves it left by the whole pixel columns
// the time advanced and draws only the strips the model names; anything else draws it whole.
#pragma once

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "protocol/status_recorder.h"
#include "ui/accessibility.h"
#include "view/timeline_model.h"

class QScrollBar;
class QTimer;

namespace quorvel {

class TimelineView : public QWidget, public PaintedParts {
    Q_OBJECT

  public:
    static constexpr int kLabelWidth = TimelineModel::kLabelWidth;
    static constexpr int kAxisHeight = TimelineModel::kAxisHeight;
    static constexpr int kFrameMs    = TimelineModel::kFrameMs;

    explicit TimelineView(const StatusRecorder& recorder, QWidget* parent = nullptr);

    void SetPaused(bool paused); // frozen where it stands; recording goes on
    // Another record in place of the one it shows (a lesson task's run), paused where its mark is; or
    // the record it was made over again, live.
    void ShowRun(const StatusRecorder& run, std::optional<TimelineMarkSpec> mark, std::int64_t endMs);
    void ShowLive(const StatusRecorder& live);
    const StatusRecorder& Record() const { return model.Record(); }
    TimelineMark Mark() const { return Synced().Mark(); }
    std::int64_t Now() const { return model.Now(); }
    bool Paused() const { return model.Paused(); }
    void SetNoteShown(bool shown); // the note is known on the virtual board only
    void SetPortOpen(int port, bool open);
    bool PortOpen(int port) const { return model.PortOpen(port); }
    const std::vector<TimelineRow>& Rows() const { return model.Rows(); }
    double SpanMs() const { return model.SpanMs(); }
    std::int64_t RightMs() const { return Synced().RightMs(); } // the time at the plot's right edge
    int Frames() const { return frames; }                       // pictures drawn so far
    int ContentHeight() const { return model.ContentHeight(); }
    std::int64_t AxisOriginMs() const { return Synced().AxisOrigin(); } // the time the axis shows as 0 s
    // The picture as it stands, with every row that is open (those scrolled out of view too).
    QImage WholePicture() const;
    // The clock the live view follows (the steady clock unless a test sets its own).
    void SetClock(std::function<std::int64_t()> now) { model.SetClock(std::move(now)); }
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
    // The model with this widget's size and scroll position as they are now.
    TimelineModel& Synced() const;
    void RowsChanged();
    void Invalidate(); // the plot's picture is drawn whole next time
    int RowsHeight() const { return height() - kAxisHeight; }
    int Offset() const; // the vertical scroll
    // Brings the plot's picture to the right edge at `column` (columns of the time axis since the
    // clock's zero), drawing only what the model says changed.
    void DrawPlot(double column);
    void PaintStrip(QPainter& p, const TimelineStrip& strip) const;
    void PaintRow(QPainter& p, const TimelineRowStrip& row) const;
    void PaintScales(QPainter& p) const;
    void PaintAxis(QPainter& p) const;
    void PaintCursor(QPainter& p) const;
    void PaintMark(QPainter& p) const;
    void PaintBackground();

    mutable TimelineModel model;
    QScrollBar* scroll;
    QPixmap background; // the paper, the names and the rules: drawn again only when the rows change
    bool backgroundValid = false;
    QTimer* frameTimer;
    QFont valueFont;
    QPixmap plot; // the plot's picture

    int hoverX              = -1;
    bool dragging           = false;
    int dragFromX           = 0;
    std::int64_t dragFromMs = 0;
    int frames              = 0;
};

} // namespace quorvel
