/*
 * Paints what the timeline model works out and passes the pointer, the wheel and the scroll
 * position back to it. Two pictures are kept between paints: the background with the names and
 * rules, and the plot. Tick brings the plot picture up to the live time, and paintEvent copies
 * both pictures to the screen and draws the scales, the axis, the mark and the cursor over them
 * afresh. Whatever depends on the widget's size or scroll position must reach the model through
 * Synced, and a change of the rows must go through RowsChanged, or the kept pictures and the
 * scroll range go stale.
 */
#include "ui/timeline_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/qstring_utf8.h"
#include "ui/style.h"

namespace quorvel {
namespace {

const QColor kPaper{0xFB, 0xFB, 0xF8};
const QColor kLabelPaper{0xF1, 0xF2, 0xEE};
const QColor kRule{0xE6, 0xE7, 0xE1};
const QColor kGrid{0xEE, 0xEF, 0xEA};
const QColor kBitLine{0x2E, 0x7D, 0x4F};
const QColor kBitFill{0xD6, 0xEB, 0xDB};
const QColor kValueLine{0x2B, 0x5C, 0x8A};
const QColor kCursor{0xC0, 0x39, 0x2B};
const QColor kStart{0x2E, 0x9E, 0x4F};
const QColor kBox{255, 255, 255, 225};
// A check's moment: apart from the cursor's red and the starts' green.
const QColor kMark{0xB3, 0x5C, 0x00};
// An alpha of 36 out of 255, about 14 per cent, tints the row and leaves its lines readable.
const QColor kMarkRow{0xB3, 0x5C, 0x00, 36};
constexpr int kTextHeight = TimelineModel::kTextHeight;

QRectF RectOf(const TimelineRect& r) {
    return {r.x, r.y, r.width, r.height};
}

} // namespace

// The two functions given to the model measure text in the fonts the painting uses. They read
// valueFont and font() at each call, so the fonts set in the body below count, though the model is
// built before them.
TimelineView::TimelineView(const StatusRecorder& statusRecorder, QWidget* parent)
    : QWidget(parent),
      model(statusRecorder,
            {[this](const std::string& text) {
                 return QFontMetrics(valueFont).horizontalAdvance(ToQString(text));
             },
             [this](const std::string& text) {
                 return static_cast<double>(QFontMetrics(font()).horizontalAdvance(ToQString(text)));
             }}) {
    // Without tracking, move events come only while a button is held, and the cursor could not
    // follow a hovering pointer.
    setMouseTracking(true);
    // Qt no longer clears the widget before a paint, so paintEvent has to cover every pixel of the
    // region it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(DesignFont(Face::SansSerif, 11));
    valueFont = font();
    valueFont.setPixelSize(10);
    scroll = new QScrollBar(Qt::Vertical, this);
    scroll->hide();
    // Scrolling moves the names as well as the plot, so both kept pictures are out of date.
    connect(scroll, &QScrollBar::valueChanged, this, [this] {
        backgroundValid = false;
        Invalidate();
    });
    frameTimer = new QTimer(this);
    frameTimer->setInterval(kFrameMs);
    connect(frameTimer, &QTimer::timeout, this, [this] { Tick(); });
    RowsChanged();
}

// The size, the scroll bar's width and the offset are handed over at each use, so no caller has to
// remember to do it after a change. The model is mutable so that const getters and the painting
// can do this too.
TimelineModel& TimelineView::Synced() const {
    model.SetGeometry(width(), height(), scroll->isVisible() ? scroll->width() : 0, Offset());
    return model;
}

void TimelineView::RowsChanged() {
    backgroundValid = false;
    // Qt sends no resize event when only the content's height changes, so the handler is called by
    // hand to set the scroll range; it does not use its argument.
    resizeEvent(nullptr);
    Invalidate();
}

// Makes the next paint draw the whole plot; the background is left as it is, so a change to the
// names or the rules needs backgroundValid cleared as well.
void TimelineView::Invalidate() {
    model.Invalidate();
    update();
}

void TimelineView::SetNoteShown(bool shown) {
    if (model.SetNoteShown(shown)) RowsChanged();
}

void TimelineView::SetPortOpen(int port, bool open) {
    if (model.SetPortOpen(port, open)) RowsChanged();
}

// The mark belongs to the record, so the record is changed first. Without a mark nothing is
// frozen, and the view stays live or paused as it was.
void TimelineView::ShowRun(const StatusRecorder& run, std::optional<TimelineMarkSpec> mark,
                           std::int64_t endMs) {
    model.ShowRecord(run);
    model.SetMark(mark);
    if (mark) model.FreezeAt(mark->atMs, endMs);
    // The model was frozen directly and not through SetPaused, so the timer has to be stopped
    // here.
    if (model.Paused()) frameTimer->stop();
    // The scroll range has to fit the new rows before the bar is moved below. A marked row at 400
    // in a view 300 high puts the bar at 300, a third of the height above the row, if the range
    // reaches that far.
    RowsChanged();
    // The row the check looks at in sight, in a view too short for every row.
    if (const TimelineRow* row = model.MarkRow();
        row && (row->y < Offset() || row->y + row->height > Offset() + RowsHeight()))
        scroll->setValue(std::max(0, row->y - RowsHeight() / 3));
    // Sent without asking whether the state changed, so that a pause button connected to it shows
    // what the model now says.
    emit pausedChanged(model.Paused());
}

// The mark goes with the run it belonged to. SetPaused comes last, when the live record and its
// rows are in place, and starts the timer again if the view was paused.
void TimelineView::ShowLive(const StatusRecorder& live) {
    model.ShowRecord(live);
    model.SetMark(std::nullopt);
    RowsChanged();
    SetPaused(false);
}

void TimelineView::SetPaused(bool pause) {
    // When the model reports no change, the timer is left alone and no signal goes out, which also
    // keeps a button wired both ways from going round in a loop.
    if (!Synced().SetPaused(pause)) return;
    if (pause) {
        frameTimer->stop();
    } else if (isVisible()) {
        // A hidden view draws no frames; showEvent starts the timer once it is seen.
        frameTimer->start();
    }
    update();
    emit pausedChanged(pause);
}

int TimelineView::Offset() const {
    // While the bar is hidden the offset is 0, whatever value the bar still holds.
    return scroll->isVisible() ? scroll->value() : 0;
}

void TimelineView::resizeEvent(QResizeEvent*) {
    const int rowsHeight = RowsHeight();
    // What does not fit: rows 500 high in a space of 300 give a range of 0 to 200 and a page of
    // 300. When everything fits this is 0 and the bar is hidden.
    const int hidden     = std::max(0, model.ContentHeight() - rowsHeight);
    scroll->setGeometry(width() - scroll->sizeHint().width(), 0, scroll->sizeHint().width(), rowsHeight);
    scroll->setRange(0, hidden);
    scroll->setPageStep(std::max(1, rowsHeight));
    scroll->setVisible(hidden > 0);
    // The bar coming or going changes the width left for the plot and for the rules in the
    // background, so both pictures are dropped after it.
    backgroundValid = false;
    model.Invalidate();
}

void TimelineView::showEvent(QShowEvent*) {
    model.Invalidate(); // the time went on while it was hidden
    if (!model.Paused()) frameTimer->start();
}

void TimelineView::hideEvent(QHideEvent*) {
    frameTimer->stop();
}

void TimelineView::Tick() {
    if (model.Paused()) return;
    const double column = Synced().LiveColumn();
    // Nothing new to show means no drawing and no repaint for this tick.
    if (!model.HasNews(column)) return;
    // A pixmap may be painted outside paintEvent, so the plot is made ready here and the repaint
    // asked for below only copies it.
    DrawPlot(column);
    // The plot and the whole axis band under it (a label that a dialog uncovered beside "время" must
    // not stay there); the names only where a scale beside them moved; never the scroll bar.
    QRegion changed = QRegion(kLabelWidth, 0, model.PictureWidth(), RowsHeight()) +
                      QRegion(0, RowsHeight(), width(), kAxisHeight);
    if (model.ScalesMoved()) changed += QRegion(0, 0, kLabelWidth, RowsHeight());
    update(changed);
}

// The paper, the names and the rules between the rows: drawn again only when the rows, the size or
// the scroll position change, not for every frame.
void TimelineView::PaintBackground() {
    const TimelineModel& m = Synced();
    const qreal ratio      = devicePixelRatioF();
    // The pixmap is made in device pixels, 960 wide becoming 1440 at a ratio of 1.5; once it knows
    // the ratio, the painter goes on in the widget's own units.
    background             = QPixmap(size() * ratio);
    background.setDevicePixelRatio(ratio);
    QPainter p(&background);
    p.fillRect(rect(), kPaper);
    p.fillRect(QRect(0, 0, kLabelWidth, height()), kLabelPaper);
    // Keeps a row that is cut off at the bottom from running into the axis band.
    p.setClipRect(QRect(0, 0, width(), RowsHeight()));
    const int offset = Offset();
    for (const TimelineRow& row : m.Rows()) {
        const int y = row.y - offset;
        // Skips rows wholly out of view: with an offset of 100, a row at 20 that is 40 high ends
        // at -40.
        if (y + row.height < 0 || y > RowsHeight() - 1) continue;
        p.setPen(kRule);
        p.drawLine(0, y + row.height - 1, m.PlotRight(), y + row.height - 1);
        p.setPen(row.bit >= 0 ? colour::kMuted : colour::kInk);
        p.drawText(QRect(6, y, kLabelWidth - 8, row.height), Qt::AlignLeft | Qt::AlignVCenter,
                   ToQString(m.NameOf(row)));
    }
    backgroundValid = true;
}

void TimelineView::paintEvent(QPaintEvent* event) {
    const TimelineModel& m = Synced();
    const qreal ratio      = devicePixelRatioF();
    // Comparing device sizes also catches a move to a screen with another pixel ratio, when the
    // widget's own size stays the same.
    if (!backgroundValid || background.size() != size() * ratio) PaintBackground();
    const QRect plotArea(kLabelWidth, 0, m.PictureWidth(), RowsHeight());
    // Uses the column the model has as shown and not the live one, so a repaint for the pointer
    // alone does not move the time on.
    if (!m.Valid() || plot.size() != plotArea.size() * ratio) DrawPlot(m.ShownColumn());
    // The source rectangles below are in the background's device pixels: at a ratio of 2, the
    // point 10, 20 is read from 20, 40.
    QPainter p(this);
    // Each picture where it shows, in plain rectangles: a blit, not a fill through a clip region.
    for (const QRect& r : event->region() - plotArea)
        p.drawPixmap(r, background, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
    if (event->region().intersects(plotArea)) p.drawPixmap(plotArea.topLeft(), plot);
    // These are drawn on the widget and never into the kept pictures, so moving the pointer leaves
    // no traces in them. The cursor comes last: it lies over the rest, and it leaves its clip set
    // on the painter.
    PaintScales(p);
    PaintAxis(p);
    PaintMark(p);
    PaintCursor(p);
    ++frames;
}

void TimelineView::DrawPlot(double column) {
    TimelineModel& m  = Synced();
    const qreal ratio = devicePixelRatioF();
    const QSize size(m.PictureWidth(), std::max(1, RowsHeight()));
    // Has to be worked out before the pixmap is replaced below. The old picture can be shifted
    // only if its size still fits and a column is a whole number of device pixels: at 2 a step is
    // 2 pixels, at 1.5 it would fall between pixels.
    const bool kept           = plot.size() == size * ratio && ratio == std::round(ratio);
    const TimelineFrame frame = m.Frame(column, kept);
    if (plot.size() != size * ratio) {
        plot = QPixmap(size * ratio);
        plot.setDevicePixelRatio(ratio);
    }
    // Scrolling leaves old pixels in the columns that come free at the right, so the model's bands
    // have to cover them.
    if (!frame.whole && frame.dx > 0) plot.scroll(-frame.dx * static_cast<int>(ratio), 0, plot.rect());
    QPainter p(&plot);
    // Strips are in the widget's coordinates, while the pixmap begins at the plot: x equal to
    // kLabelWidth is its first column.
    p.translate(-kLabelWidth, 0);
    for (const TimelineBand& band : frame.bands) PaintStrip(p, m.Strip(band.fromX, band.toX, band.row));
}

void TimelineView::PaintStrip(QPainter& p, const TimelineStrip& strip) const {
    if (strip.empty) return;
    // The right end is not included: from 100 to 104 covers columns 100 to 103, so strips side by
    // side do not overlap.
    const QRect clip(strip.fromX, strip.top, strip.toX - strip.fromX, strip.bottom - strip.top);
    p.save();
    p.setClipRect(clip);
    // Wipes whatever the scrolled picture had here; the rules, the grid, the starts and the rows
    // follow, each over the one before.
    p.fillRect(clip, kPaper);
    p.setPen(kRule);
    for (const int y : strip.rules) p.drawLine(clip.left(), y, clip.right(), y);
    p.setPen(kGrid);
    for (const double x : strip.grid) p.drawLine(QPointF(x, 0), QPointF(x, RowsHeight()));
    p.setPen(kStart);
    // The half puts the line in the middle of its pixel column: column 100 is drawn at 100.5.
    for (const int column : strip.starts)
        p.drawLine(QPointF(column + 0.5, 0), QPointF(column + 0.5, RowsHeight()));
    for (const TimelineRowStrip& row : strip.rows) PaintRow(p, row);
    p.restore();
}

// Fills go first and lines last, so that neither a fill nor a value's text covers a signal's line.
void TimelineView::PaintRow(QPainter& p, const TimelineRowStrip& row) const {
    p.setFont(valueFont);
    for (const TimelineRect& fill : row.fills) p.fillRect(RectOf(fill), kBitFill);
    p.setPen(colour::kInk);
    for (const TimelineText& value : row.values)
        p.drawText(QRectF(value.x, value.bottom - kTextHeight, value.width, kTextHeight),
                   Qt::AlignLeft | Qt::AlignBottom, ToQString(value.text));
    p.setPen(QPen(row.bits ? kBitLine : kValueLine, 1)); // a cosmetic pen: the fast way to draw a line
    p.setBrush(Qt::NoBrush);
    for (const std::vector<TimelinePoint>& line : row.lines) {
        QPolygonF points;
        points.reserve(static_cast<qsizetype>(line.size()));
        for (const TimelinePoint& point : line) points << QPointF(point.x, point.y);
        p.drawPolyline(points);
    }
}

void TimelineView::PaintScales(QPainter& p) const {
    p.save();
    p.setClipRect(QRect(0, 0, kLabelWidth, RowsHeight()));
    p.setFont(valueFont);
    p.setPen(colour::kMuted);
    // Here x is the text's right edge: a scale at 70 that is 20 wide is drawn from 50 to 70.
    for (const TimelineText& scale : Synced().Scales())
        p.drawText(QRectF(scale.x - scale.width, scale.bottom - kTextHeight, scale.width, kTextHeight),
                   Qt::AlignRight | Qt::AlignBottom, ToQString(scale.text));
    p.restore();
}

// Drawn in full at each paint. The background copied under it beforehand has wiped the old labels,
// since the axis band lies outside the plot's picture.
void TimelineView::PaintAxis(QPainter& p) const {
    const TimelineModel& m  = Synced();
    const TimelineAxis axis = m.Axis();
    p.setFont(font());
    const int axisY = RowsHeight();
    p.setPen(kRule);
    p.drawLine(kLabelWidth, axisY, m.PlotRight(), axisY);
    // Nothing of the labels stands beside "время".
    p.save();
    p.setClipRect(QRect(kLabelWidth, axisY, width() - kLabelWidth, kAxisHeight));
    // Each label is centred in a box 100 wide, so one at 200 may reach from 150 to 250; the clip
    // cuts off what would run into the names' column.
    for (const TimelineTick& tick : axis.ticks) {
        p.setPen(colour::kMuted);
        p.drawLine(QPointF(tick.x, axisY), QPointF(tick.x, axisY + 4));
        if (!tick.label.empty())
            p.drawText(QRectF(tick.x - 50, axisY + 4, 100, kAxisHeight - 5), Qt::AlignHCenter | Qt::AlignTop,
                       ToQString(tick.label));
    }
    // Each start: a mark on the axis under its line.
    p.setPen(Qt::NoPen);
    p.setBrush(kStart);
    for (const int column : axis.starts) {
        const double x = column + 0.5;
        p.drawPolygon(QPolygonF{QPointF(x, axisY), QPointF(x + 6, axisY + 4), QPointF(x, axisY + 8)});
    }
    p.restore();
    // The caption stands left of the clip, so it is drawn only after the restore.
    p.setPen(colour::kMuted);
    p.drawText(QRect(6, axisY, kLabelWidth - 8, kAxisHeight), Qt::AlignLeft | Qt::AlignVCenter,
               ToQString(axis.caption));
}

void TimelineView::PaintCursor(QPainter& p) const {
    const TimelineCursor cursor = Synced().CursorAt(hoverX);
    if (!cursor.shown) return;
    const int axisY = RowsHeight();
    p.setPen(QPen(kCursor, 1));
    p.drawLine(cursor.x, 0, cursor.x, axisY);
    p.setFont(valueFont);
    // Sets its own pens each time, as the outline and the text differ in colour and several boxes
    // follow one another.
    const auto box = [&](const TimelineBox& b) {
        const QRect r(static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.width),
                      static_cast<int>(b.height));
        p.fillRect(r, kBox);
        p.setPen(kCursor);
        // A one-pixel outline reaches a pixel beyond the rectangle it is given, so this one is
        // made smaller to stay within the box.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(colour::kInk);
        p.drawText(r, Qt::AlignCenter, ToQString(b.text));
    };
    // The time's box is drawn before the clip is set, the values' boxes after it, so only those
    // are kept out of the axis band.
    box(cursor.time);
    p.setClipRect(QRect(0, 0, width(), axisY));
    for (const TimelineBox& value : cursor.values) box(value);
}

// A check's moment: a line down the plot and, beside its row, what was expected.
void TimelineView::PaintMark(QPainter& p) const {
    const TimelineMark mark = Synced().Mark();
    if (!mark.shown) return;
    const int axisY = RowsHeight();
    p.save();
    p.setClipRect(QRect(0, 0, width(), axisY));
    p.setPen(QPen(kMark, 2));
    p.drawLine(mark.x, 0, mark.x, axisY);
    // Without a row there is only the line, with no tint and no box.
    if (mark.row) {
        p.fillRect(QRect(kLabelWidth, mark.rowY, Synced().PlotWidth(), mark.rowHeight), kMarkRow);
        const QRect r(static_cast<int>(mark.box.x), static_cast<int>(mark.box.y),
                      static_cast<int>(mark.box.width), static_cast<int>(mark.box.height));
        p.fillRect(r, kBox);
        p.setPen(kMark);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setFont(valueFont);
        p.drawText(r, Qt::AlignCenter, ToQString(mark.box.text));
    }
    p.restore();
}

QImage TimelineView::WholePicture() const {
    const TimelineModel& m = Synced();
    // A second view over the same record, never shown: its scroll bar stays hidden, its offset is
    // 0, and this view's scroll position and pictures are not touched.
    TimelineView whole(m.Record());
    // At the time this view stands at, with every row that is open in its full height.
    TimelineSettings settings = m.Settings();
    const std::int64_t right  = m.RightMs();
    settings.frozenMs         = right;
    whole.model.TakeSettings(settings);
    // A live view's copy gets a clock that stands still at the right edge, so the time cannot move
    // on between the steps below.
    whole.model.SetClock(settings.paused ? m.Clock() : [right] { return right; });
    // The settings decide which rows are open, so the rows are set up before their height is read
    // for the resize.
    whole.RowsChanged();
    whole.resize(width(), whole.model.ContentHeight() + kAxisHeight);
    const qreal ratio = devicePixelRatioF();
    QImage picture(whole.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(kPaper);
    // Goes through the copy's own paintEvent, so the picture is painted by the same code as the
    // screen.
    whole.render(&picture);
    return picture;
}

std::vector<PaintedPart> TimelineView::AccessibleParts() const {
    std::vector<PaintedPart> parts;
    for (const TimelineRowState& row : Synced().RowStates())
        parts.push_back({ToQString(row.name), ToQString(row.state), QRect(0, row.y, width(), row.height)});
    return parts;
}

void TimelineView::wheelEvent(QWheelEvent* event) {
    // One notch of a common wheel is 120 units: 240 gives 2, and a touchpad's 30 gives 0.25. A
    // purely sideways turn gives 0 and changes nothing.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    Synced().Zoom(notches, event->position().x());
    event->accept();
    Invalidate();
}

void TimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    if (at.x() < kLabelWidth) {
        // A click on a port's name opens or folds its bits.
        if (const int port = Synced().PortAt(at.x(), at.y())) SetPortOpen(port, !PortOpen(port));
        return;
    }
    dragging   = true;
    dragFromX  = at.x();
    // The right edge at the press is kept, and the whole drag is reckoned from it.
    dragFromMs = RightMs();
}

void TimelineView::mouseMoveEvent(QMouseEvent* event) {
    hoverX = event->position().toPoint().x();
    if (dragging) {
        // Measured from the press and not from the last move, so rounding does not add up: pressed
        // at 300 and now at 280, it is -20.
        const int moved = hoverX - dragFromX;
        if (moved != 0 && !Paused()) SetPaused(true); // a view that is panned stops following the present
        // Asked again, because only a view that did pause may be panned.
        if (Paused()) Synced().PanFrom(dragFromMs, moved);
    }
    update();
}

void TimelineView::mouseReleaseEvent(QMouseEvent*) {
    // The view stays paused where the drag left it; letting go does not bring it back to the
    // present.
    dragging = false;
}

void TimelineView::leaveEvent(QEvent*) {
    // The value the view starts with, standing for no pointer over it.
    hoverX = -1;
    update();
}

} // namespace quorvel
