#include "ui/timeline_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "protocol/status_recorder.h"
#include "protocol/status_signals.h"
#include "ui/style.h"

namespace quorvel {
namespace {

constexpr int kBitRowHeight   = 17;
constexpr int kValueRowHeight = 30;
constexpr int kTopMargin      = 4;
constexpr int kRightMargin    = 10;
constexpr double kMinSpanMs   = 20;
constexpr double kMaxSpanMs   = 60.0 * 60 * 1000;
constexpr double kZoomStep    = 1.25; // per notch of the wheel
constexpr int kMinTickPx      = 70;

const QColor kPaper{0xFB, 0xFB, 0xF8};
const QColor kLabelPaper{0xF1, 0xF2, 0xEE};
const QColor kRule{0xE6, 0xE7, 0xE1};
const QColor kGrid{0xEE, 0xEF, 0xEA};
const QColor kBitLine{0x2E, 0x7D, 0x4F};
const QColor kBitFill{0xD6, 0xEB, 0xDB};
const QColor kValueLine{0x2B, 0x5C, 0x8A};
const QColor kCursor{0xC0, 0x39, 0x2B};
const QColor kStart{0x2E, 0x9E, 0x4F};
constexpr int kTextHeight = 11; // a value written on its line

// A stepped line that draws at most four points per pixel column, however many changes fall in it:
// a column with many changes shows as a bar from the lowest to the highest level it reached.
class StepLine {
  public:
    void Start(double x, double y) {
        points.clear();
        points << QPointF(x, y);
        column = static_cast<int>(std::floor(x));
        low = high = last = y;
        pending           = false;
    }
    void Change(double x, double y) {
        const int c = static_cast<int>(std::floor(x));
        if (c != column) {
            CloseColumn();
            points << QPointF(x, last);
            column = c;
            low = high = last;
        }
        low     = std::min(low, y);
        high    = std::max(high, y);
        last    = y;
        pending = true;
    }
    void End(double x) {
        CloseColumn();
        points << QPointF(x, last);
    }
    const QPolygonF& Points() const { return points; }

  private:
    void CloseColumn() {
        if (!pending) return;
        const double x = points.back().x();
        points << QPointF(x, low) << QPointF(x, high) << QPointF(x, last);
        pending = false;
    }

    QPolygonF points;
    int column = INT_MIN;
    double low = 0, high = 0, last = 0;
    bool pending = false;
};

unsigned RowValue(const TimelineRow& row, const RecordedChange& change) {
    const unsigned value = SignalValue(change.status, row.signal);
    return row.bit >= 0 ? (value >> row.bit) & 1u : value;
}

// The note is known only where the board itself recorded it.
bool Known(const TimelineRow& row, const RecordedChange& change) {
    return row.signal != Signal::Note || change.exact;
}

// The port whose value a row shows (1..7); 0 for any other row.
int PortOf(const TimelineRow& row) {
    if (row.bit >= 0 || row.signal < Signal::Port1 || row.signal > Signal::Port7) return 0;
    return static_cast<int>(row.signal) - static_cast<int>(Signal::Port1) + 1;
}

QString SecondsText(std::int64_t ms, int decimals) {
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', decimals) + QStringLiteral(" с");
}

} // namespace

QString SignalText(Signal signal, unsigned value) {
    if (signal == Signal::Note)
        return value ? QString::fromStdString(NoteName(static_cast<unsigned>(value))) : QStringLiteral("—");
    return QString::number(value);
}

TimelineView::TimelineView(const StatusRecorder& statusRecorder, QWidget* parent)
    : QWidget(parent), recorder(statusRecorder), clock(SteadyNowMs) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(DesignFont(Face::SansSerif, 11));
    valueFont = font();
    valueFont.setPixelSize(10);
    scroll = new QScrollBar(Qt::Vertical, this);
    scroll->hide();
    connect(scroll, &QScrollBar::valueChanged, this, [this] {
        backgroundValid = false;
        Invalidate();
    });
    frameTimer = new QTimer(this);
    frameTimer->setInterval(kFrameMs);
    connect(frameTimer, &QTimer::timeout, this, [this] { Tick(); });
    BuildRows();
}

void TimelineView::BuildRows() {
    rows.clear();
    auto add = [this](Signal signal, int bit, const QString& name) {
        rows.push_back({signal, bit, name, 0, bit >= 0 ? kBitRowHeight : kValueRowHeight});
    };
    for (int port = 1; port <= 7; ++port) {
        const auto signal = static_cast<Signal>(static_cast<int>(Signal::Port1) + port - 1);
        add(signal, -1, QStringLiteral("порт_%1").arg(port));
        if (PortOpen(port))
            for (int bit = 0; bit < 8; ++bit)
                add(signal, bit, QStringLiteral("  порт_%1.%2").arg(port).arg(bit + 1));
    }
    for (int i = 0; i < 4; ++i) add(Signal::Relays, i, QStringLiteral("реле_%1").arg(i + 1));
    for (int i = 0; i < 6; ++i) add(Signal::Keys, i, QStringLiteral("ключ_%1").arg(i + 1));
    for (int i = 0; i < 4; ++i) add(Signal::Buttons, i, QStringLiteral("кн_%1").arg(i + 1));
    if (noteShown) add(Signal::Note, -1, QStringLiteral("звук"));
    add(Signal::VarA, -1, QStringLiteral("А"));
    add(Signal::VarB, -1, QStringLiteral("В"));
    add(Signal::Step, -1, QStringLiteral("шаг"));
    int y = kTopMargin;
    for (TimelineRow& row : rows) {
        row.y = y;
        y += row.height;
    }
    contentHeight   = y + kTopMargin;
    backgroundValid = false;
    resizeEvent(nullptr);
    Invalidate();
}

void TimelineView::Invalidate() {
    plotValid = false;
    update();
}

void TimelineView::SetNoteShown(bool shown) {
    if (shown == noteShown) return;
    noteShown = shown;
    BuildRows();
}

void TimelineView::SetPortOpen(int port, bool open) {
    if (port < 1 || port > 7 || PortOpen(port) == open) return;
    portOpen[static_cast<std::size_t>(port - 1)] = open;
    BuildRows();
}

void TimelineView::SetPaused(bool pause) {
    if (pause == paused) return;
    // Where the picture stands, so that it does not jump (asked before it counts as paused).
    if (pause) frozenMs = RightMs();
    paused = pause;
    if (paused) {
        frameTimer->stop();
    } else if (isVisible()) {
        frameTimer->start();
    }
    Invalidate();
    emit pausedChanged(paused);
}

std::int64_t TimelineView::RightMs() const {
    if (paused) return frozenMs;
    return plotValid ? std::llround(drawnColumn / PxPerMs()) : clock();
}

QRect TimelineView::PlotRect() const {
    const int right = width() - kRightMargin - (scroll->isVisible() ? scroll->width() : 0);
    return QRect(QPoint(kLabelWidth, 0),
                 QPoint(std::max(kLabelWidth + 1, right), height() - kAxisHeight - 1));
}

int TimelineView::Offset() const {
    return scroll->isVisible() ? scroll->value() : 0;
}

std::int64_t TimelineView::LiveColumn() const {
    return static_cast<std::int64_t>(std::floor(static_cast<double>(clock()) * PxPerMs()));
}

// A whole number of columns apart, two frames place a time a whole number of pixels apart, exactly:
// what was drawn for one can be moved to serve the next.
double TimelineView::X(std::int64_t ms) const {
    return PlotRect().right() + 1 + (static_cast<double>(ms) * PxPerMs() - drawnColumn);
}

std::int64_t TimelineView::TickMs() const {
    static constexpr std::int64_t kSteps[] = {1,      2,      5,      10,      20,      50,     100,   200,
                                              500,    1000,   2000,   5000,    10000,   20000,  30000, 60000,
                                              120000, 300000, 600000, 1200000, 1800000, 3600000};
    for (const std::int64_t s : kSteps)
        if (static_cast<double>(s) * PxPerMs() >= kMinTickPx) return s;
    return kSteps[std::size(kSteps) - 1];
}

std::int64_t TimelineView::AxisOrigin() const {
    return drawnOrigin >= 0 ? drawnOrigin : std::llround(drawnColumn / PxPerMs());
}

void TimelineView::resizeEvent(QResizeEvent*) {
    const int rowsHeight = RowsHeight();
    const int hidden     = std::max(0, contentHeight - rowsHeight);
    scroll->setGeometry(width() - scroll->sizeHint().width(), 0, scroll->sizeHint().width(), rowsHeight);
    scroll->setRange(0, hidden);
    scroll->setPageStep(std::max(1, rowsHeight));
    scroll->setVisible(hidden > 0);
    backgroundValid = false;
    plotValid       = false;
}

void TimelineView::showEvent(QShowEvent*) {
    plotValid = false; // the time went on while it was hidden
    if (!paused) frameTimer->start();
}

void TimelineView::hideEvent(QHideEvent*) {
    frameTimer->stop();
}

void TimelineView::Tick() {
    if (paused) return;
    const std::int64_t column = LiveColumn();
    const bool moved          = static_cast<double>(column) != drawnColumn;
    // Without a record the axis counts from the right edge: the picture stands still.
    const bool still = drawnOrigin < 0 && recorder.OriginMs() < 0;
    if (plotValid && recorder.Revision() == drawnRevision && (!moved || still)) return;
    DrawPlot(static_cast<double>(column));
    // The plot and the whole axis band under it (a label that a dialog uncovered beside "время" must
    // not stay there); the names only where a scale beside them moved; never the scroll bar.
    const QRect area = PlotRect();
    QRegion changed  = QRegion(area.left(), 0, area.width() + 1, RowsHeight()) +
                      QRegion(0, RowsHeight(), width(), kAxisHeight);
    if (scalesMoved) changed += QRegion(0, 0, kLabelWidth, RowsHeight());
    update(changed);
}

// The paper, the names and the rules between the rows: drawn again only when the rows, the size or
// the scroll position change, not for every frame.
void TimelineView::PaintBackground() {
    const qreal ratio = devicePixelRatioF();
    background        = QPixmap(size() * ratio);
    background.setDevicePixelRatio(ratio);
    QPainter p(&background);
    const QRect area = PlotRect();
    p.fillRect(rect(), kPaper);
    p.fillRect(QRect(0, 0, kLabelWidth, height()), kLabelPaper);
    p.setClipRect(QRect(0, 0, width(), RowsHeight()));
    const int offset = Offset();
    for (const TimelineRow& row : rows) {
        const int y = row.y - offset;
        if (y + row.height < 0 || y > area.bottom()) continue;
        p.setPen(kRule);
        p.drawLine(0, y + row.height - 1, area.right(), y + row.height - 1);
        p.setPen(row.bit >= 0 ? colour::kMuted : colour::kInk);
        QString name = row.name;
        if (const int port = PortOf(row))
            name = (PortOpen(port) ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + name;
        p.drawText(QRect(6, y, kLabelWidth - 8, row.height), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    backgroundValid = true;
}

void TimelineView::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    if (!backgroundValid || background.size() != size() * ratio) PaintBackground();
    const QRect area = PlotRect();
    const QRect plotArea(area.left(), 0, area.width() + 1, RowsHeight());
    if (!plotValid || plot.size() != plotArea.size() * ratio)
        DrawPlot(paused ? static_cast<double>(frozenMs) * PxPerMs() : static_cast<double>(LiveColumn()));
    QPainter p(this);
    // Each picture where it shows, in plain rectangles: a blit, not a fill through a clip region.
    for (const QRect& r : event->region() - plotArea)
        p.drawPixmap(r, background, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
    if (event->region().intersects(plotArea)) p.drawPixmap(plotArea.topLeft(), plot);
    DrawScales(p);
    DrawAxis(p);
    DrawCursor(p);
    ++frames;
}

int TimelineView::TextWidth(const QString& text) const {
    auto found = textWidths.constFind(text);
    if (found != textWidths.constEnd()) return *found;
    if (textWidths.size() > 4096) textWidths.clear();
    const int width = QFontMetrics(valueFont).horizontalAdvance(text);
    textWidths.insert(text, width);
    return width;
}

TimelineView::RowDrawn TimelineView::Measure(std::size_t index) const {
    const TimelineRow& row = rows[index];
    RowDrawn drawn;
    for (const RecordedChange& c : changes) {
        const Step step{c.timeMs, RowValue(row, c), Known(row, c)};
        // A change of another signal is no step of this row.
        if (!drawn.steps.empty() && drawn.steps.back().known == step.known &&
            (!step.known || drawn.steps.back().value == step.value))
            continue;
        drawn.steps.push_back(step);
    }
    for (const Step& step : drawn.steps) {
        if (!step.known) continue;
        drawn.low  = std::min(drawn.low, step.value);
        drawn.high = std::max(drawn.high, step.value);
    }
    if (row.bit >= 0) return drawn;
    for (std::size_t i = drawn.steps.size(); i-- > 0;)
        if (Named(row, drawn.steps, i)) {
            drawn.namedMs = drawn.steps[i].ms;
            break;
        }
    const double left = PlotRect().left();
    if (!drawn.steps.empty() && drawn.steps[0].known && X(drawn.steps[0].ms) <= left)
        drawn.heldWidth = 3 + TextWidth(SignalText(row.signal, drawn.steps[0].value)) + 6;
    return drawn;
}

// A value row's step has its value written where the step is wide enough for it; a step that began
// before the view has it at the left edge.
bool TimelineView::Named(const TimelineRow& row, const std::vector<Step>& steps, std::size_t i) const {
    if (row.bit >= 0 || !steps[i].known) return false;
    const QRect area  = PlotRect();
    const double xMin = area.left() - 2.0, xMax = area.right() + 2.0;
    const double x0   = std::clamp(X(steps[i].ms), xMin, xMax);
    const double x1   = std::clamp(X(i + 1 < steps.size() ? steps[i + 1].ms : drawnEndMs), xMin, xMax);
    const double from = std::max(x0, static_cast<double>(area.left()));
    return x1 - from >= TextWidth(SignalText(row.signal, steps[i].value)) + 6;
}

void TimelineView::DrawPlot(double column) {
    const QRect area          = PlotRect();
    const qreal ratio         = devicePixelRatioF();
    const QSize size          = QSize(area.width() + 1, std::max(1, RowsHeight()));
    const int right           = area.left() + size.width();
    const double moved        = column - drawnColumn;
    const std::int64_t oldEnd = drawnEndMs, oldNewest = drawnNewest;
    std::vector<RowDrawn> old;
    old.swap(drawnRows);
    drawnColumn          = column;
    const double rightMs = column / PxPerMs();
    drawnEndMs    = std::min(static_cast<std::int64_t>(std::floor(rightMs)), recorder.KnownUntilMs(clock()));
    drawnRevision = recorder.Revision();
    // The axis counts from the last start the view reaches, or from the record's start before any.
    const std::int64_t start  = recorder.LastStartMs(static_cast<std::int64_t>(std::floor(rightMs)));
    const std::int64_t origin = start >= 0 ? start : recorder.OriginMs();
    const bool newOrigin      = origin != drawnOrigin;
    drawnOrigin               = origin;
    changes          = recorder.Between(static_cast<std::int64_t>(std::floor(rightMs - spanMs)), drawnEndMs);
    drawnNewest      = changes.empty() ? -1 : changes.back().timeMs;
    drawnStarts      = recorder.StartsBetween(static_cast<std::int64_t>(std::floor(rightMs - spanMs)) - 1,
                                              static_cast<std::int64_t>(std::ceil(rightMs)) + 1);
    const int offset = Offset();
    drawnRows.resize(rows.size());
    scalesMoved = old.size() != rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int y = rows[i].y - offset;
        if (y + rows[i].height >= 0 && y < size.height()) drawnRows[i] = Measure(i);
        if (i < old.size() && rows[i].bit < 0 &&
            (drawnRows[i].low != old[i].low || drawnRows[i].high != old[i].high))
            scalesMoved = true;
    }

    // Moving the picture serves only a whole number of device pixels, the same axis and size, and a
    // record known at least as far as before (less is known once the board's own record is off).
    const bool whole = !plotValid || paused || plot.size() != size * ratio || ratio != std::round(ratio) ||
                       newOrigin || origin < 0 || moved < 0 || moved >= size.width() ||
                       moved != std::round(moved) || drawnEndMs < oldEnd || old.size() != rows.size();
    if (plot.size() != size * ratio) {
        plot = QPixmap(size * ratio);
        plot.setDevicePixelRatio(ratio);
    }
    if (whole) {
        QPainter p(&plot);
        p.translate(-area.left(), 0);
        DrawBand(p, area.left(), right);
        plotValid = true;
        return;
    }

    const int dx = static_cast<int>(moved);
    if (dx > 0) plot.scroll(-dx * static_cast<int>(ratio), 0, plot.rect());
    QPainter p(&plot);
    p.translate(-area.left(), 0);
    auto column0 = [&](std::int64_t ms) {
        return std::clamp(static_cast<int>(std::floor(X(ms))) - 1, area.left(), right);
    };
    // The columns the move exposed, from where the record was drawn up to, or from the first change
    // that came in since, if the board reported it late.
    std::int64_t firstNew = -1;
    for (const RecordedChange& c : changes)
        if (c.timeMs > oldNewest) {
            firstNew = c.timeMs;
            break;
        }
    int from = std::min(right - dx, column0(oldEnd));
    if (firstNew >= 0) from = std::min(from, column0(firstNew));
    DrawBand(p, from, right);

    // The value rows: a scale that moved, a value now written, a value held at the left edge, a step
    // that a late change cut short.
    for (std::size_t i = 0; i < rows.size() && i < old.size(); ++i) {
        if (rows[i].bit >= 0) continue;
        const RowDrawn& was = old[i];
        const RowDrawn& now = drawnRows[i];
        const int only      = static_cast<int>(i);
        if (now.low != was.low || now.high != was.high) {
            DrawBand(p, area.left(), right, only);
            continue;
        }
        int again = right;
        for (std::size_t s = 0; s < now.steps.size(); ++s) {
            const Step& step = now.steps[s];
            if (step.ms > was.namedMs && Named(rows[i], now.steps, s))
                again = std::min(again, column0(step.ms));
            if (firstNew >= 0 && firstNew < oldEnd && step.ms < firstNew &&
                (s + 1 == now.steps.size() || now.steps[s + 1].ms >= firstNew))
                again = std::min(again, column0(step.ms));
        }
        if (again < from) DrawBand(p, again, from, only);
        const int held = std::max(was.heldWidth, now.heldWidth);
        if (held > 0) DrawBand(p, area.left(), std::min(right, area.left() + held), only);
    }
}

// The paper, the rules between the rows, the axis's grid and the rows, as a whole picture would have
// them over [fromX, toX).
void TimelineView::DrawBand(QPainter& p, int fromX, int toX, int only) const {
    const int offset = Offset();
    QRect clip(fromX, 0, toX - fromX, RowsHeight());
    if (only >= 0) {
        const TimelineRow& row = rows[static_cast<std::size_t>(only)];
        clip &= QRect(fromX, row.y - offset, toX - fromX, row.height);
    }
    if (clip.isEmpty()) return;
    p.save();
    p.setClipRect(clip);
    p.fillRect(clip, kPaper);
    auto shown = [&](std::size_t i) {
        const int y = rows[i].y - offset;
        return (only < 0 || static_cast<std::size_t>(only) == i) && y + rows[i].height >= 0 &&
               y < RowsHeight();
    };
    p.setPen(kRule);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!shown(i)) continue;
        const int bottom = rows[i].y - offset + rows[i].height - 1;
        p.drawLine(clip.left(), bottom, clip.right(), bottom);
    }
    // The grid: a line at each tick of the axis.
    const std::int64_t step   = TickMs();
    const std::int64_t origin = AxisOrigin();
    const double px           = PxPerMs();
    const double fromMs       = (drawnColumn - (PlotRect().right() + 1 - (fromX - 1))) / px;
    p.setPen(kGrid);
    for (auto k = static_cast<std::int64_t>(
             std::floor((fromMs - static_cast<double>(origin)) / static_cast<double>(step)));
         ; ++k) {
        const double x = X(origin + k * step);
        if (x > toX + 1) break;
        p.drawLine(QPointF(x, 0), QPointF(x, RowsHeight()));
    }
    // Each start of the program, across every row.
    p.setPen(kStart);
    for (const std::int64_t startMs : drawnStarts) {
        const double x = std::floor(X(startMs)) + 0.5;
        if (x >= fromX - 1 && x <= toX + 1) p.drawLine(QPointF(x, 0), QPointF(x, RowsHeight()));
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (shown(i)) DrawRow(p, i, rows[i].y - offset, fromX, toX);
    p.restore();
}

void TimelineView::DrawRow(QPainter& p, std::size_t index, int y, int fromX, int toX) const {
    const TimelineRow& row         = rows[index];
    const RowDrawn& drawn          = drawnRows[index];
    const std::vector<Step>& steps = drawn.steps;
    if (drawn.low > drawn.high) return; // nothing known in view
    const bool bits     = row.bit >= 0;
    const double top    = bits ? y + 3 : y + kTextHeight + 3;
    const double bottom = y + row.height - 4;
    auto level          = [&](unsigned v) { return Level(index, y, v); };
    auto centre         = [](double at) { return std::floor(at) + 0.5; };
    const QRect area    = PlotRect();
    const double xMin = area.left() - 2.0, xMax = area.right() + 2.0;
    auto xOf    = [&](std::int64_t ms) { return std::clamp(X(ms), xMin, xMax); };
    auto inBand = [&](double x0, double x1) { return x1 >= fromX - 1 && x0 <= toX + 1; };

    p.setFont(valueFont);
    const QPen pen(bits ? kBitLine : kValueLine, 1); // a cosmetic pen: the fast way to draw a line
    StepLine line;
    bool drawing = false;
    auto finish  = [&](double x) {
        if (!drawing) return;
        line.End(x);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(line.Points());
        drawing = false;
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const double x0  = xOf(step.ms);
        const double x1  = xOf(i + 1 < steps.size() ? steps[i + 1].ms : drawnEndMs);
        if (!step.known) {
            finish(centre(x0));
            continue;
        }
        if (bits && step.value && std::floor(x1) > std::floor(x0) && inBand(x0, x1))
            p.fillRect(QRectF(std::floor(x0), top, std::floor(x1) - std::floor(x0), bottom - top), kBitFill);
        if (drawing)
            line.Change(centre(x0), level(step.value));
        else
            line.Start(centre(x0), level(step.value));
        drawing = true;
        // The value where it changes, where there is room to write it.
        if (!bits && Named(row, steps, i)) {
            const double from = std::max(std::floor(x0), static_cast<double>(area.left()));
            if (inBand(from, x1)) {
                // On its own line: a low value low, a high one high.
                p.setPen(colour::kInk);
                p.drawText(
                    QRectF(from + 3, level(step.value) - 0.5 - kTextHeight, x1 - from - 3, kTextHeight),
                    Qt::AlignLeft | Qt::AlignBottom, SignalText(row.signal, step.value));
            }
        }
    }
    finish(centre(xOf(drawnEndMs)));
}

// Lines through the pixels' centres: a line half way between two rows of pixels would fall on either,
// as the line's length decides, and a picture drawn in pieces would differ from one drawn whole.
double TimelineView::Level(std::size_t index, int y, unsigned value) const {
    const TimelineRow& row = rows[index];
    const RowDrawn& drawn  = drawnRows[index];
    const bool bits        = row.bit >= 0;
    const double top = bits ? y + 3 : y + kTextHeight + 3, bottom = y + row.height - 4;
    auto centre = [](double at) { return std::floor(at) + 0.5; };
    if (bits) return centre(value ? top : bottom);
    if (drawn.high <= drawn.low) return centre((top + bottom) / 2);
    return centre(bottom -
                  (bottom - top) * (value - drawn.low) / static_cast<double>(drawn.high - drawn.low));
}

QImage TimelineView::WholePicture() const {
    TimelineView whole(recorder);
    whole.portOpen  = portOpen;
    whole.noteShown = noteShown;
    whole.BuildRows();
    whole.spanMs = spanMs;
    whole.paused = paused;
    // At the time this view stands at, with every row that is open in its full height.
    const std::int64_t right = RightMs();
    whole.frozenMs           = right;
    whole.clock              = paused ? clock : [right] { return right; };
    whole.resize(width(), whole.contentHeight + kAxisHeight);
    const qreal ratio = devicePixelRatioF();
    QImage picture(whole.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(kPaper);
    whole.render(&picture);
    return picture;
}

void TimelineView::DrawScales(QPainter& p) const {
    const int offset = Offset();
    p.save();
    p.setClipRect(QRect(0, 0, kLabelWidth, RowsHeight()));
    p.setFont(valueFont);
    p.setPen(colour::kMuted);
    for (std::size_t i = 0; i < rows.size() && i < drawnRows.size(); ++i) {
        const RowDrawn& drawn = drawnRows[i];
        const int y           = rows[i].y - offset;
        if (rows[i].bit >= 0 || drawn.low >= drawn.high || y + rows[i].height < 0 || y > RowsHeight())
            continue;
        for (const unsigned value : {drawn.high, drawn.low})
            p.drawText(QRectF(kLabelWidth - 44, Level(i, y, value) - 0.5 - kTextHeight, 40, kTextHeight),
                       Qt::AlignRight | Qt::AlignBottom, SignalText(rows[i].signal, value));
    }
    p.restore();
}

void TimelineView::DrawAxis(QPainter& p) const {
    const QRect area          = PlotRect();
    const std::int64_t step   = TickMs();
    const int decimals        = step >= 1000 ? 0 : step >= 100 ? 1 : step >= 10 ? 2 : 3;
    const std::int64_t origin = AxisOrigin();
    const double rightMs      = drawnColumn / PxPerMs();
    const auto from           = static_cast<std::int64_t>(std::ceil(rightMs - spanMs)) - origin;
    std::int64_t tick         = (from >= 0 ? (from + step - 1) / step : from / step) * step;
    p.setFont(font());
    const int axisY = RowsHeight();
    p.setPen(kRule);
    p.drawLine(area.left(), axisY, area.right(), axisY);
    // Nothing of the labels stands beside "время".
    p.save();
    p.setClipRect(QRect(kLabelWidth, axisY, width() - kLabelWidth, kAxisHeight));
    for (; static_cast<double>(origin + tick) <= rightMs; tick += step) {
        const double x = X(origin + tick);
        p.setPen(colour::kMuted);
        p.drawLine(QPointF(x, axisY), QPointF(x, axisY + 4));
        // A label that would reach into the names' column is left out, not cut ("2 с" for "-2 с").
        const QString text = SecondsText(tick, decimals);
        if (x - p.fontMetrics().horizontalAdvance(text) / 2.0 < kLabelWidth) continue;
        p.drawText(QRectF(x - 50, axisY + 4, 100, kAxisHeight - 5), Qt::AlignHCenter | Qt::AlignTop, text);
    }
    // Each start: a mark on the axis under its line.
    p.setPen(Qt::NoPen);
    p.setBrush(kStart);
    for (const std::int64_t startMs : drawnStarts) {
        const double x = std::floor(X(startMs)) + 0.5;
        p.drawPolygon(QPolygonF{QPointF(x, axisY), QPointF(x + 6, axisY + 4), QPointF(x, axisY + 8)});
    }
    p.restore();
    p.setPen(colour::kMuted);
    p.drawText(QRect(6, axisY, kLabelWidth - 8, kAxisHeight), Qt::AlignLeft | Qt::AlignVCenter,
               paused ? QStringLiteral("пауза") : QStringLiteral("время"));
}

void TimelineView::DrawCursor(QPainter& p) const {
    const QRect area = PlotRect();
    if (hoverX < area.left() || hoverX > area.right()) return;
    const std::int64_t at =
        static_cast<std::int64_t>(std::llround((drawnColumn - (area.right() + 1 - hoverX)) / PxPerMs()));
    const std::int64_t origin = AxisOrigin();
    const int axisY           = RowsHeight();
    p.setPen(QPen(kCursor, 1));
    p.drawLine(hoverX, 0, hoverX, axisY);

    p.setFont(valueFont);
    const QFontMetrics metrics(valueFont);
    auto box = [&](const QString& text, int y, int h) {
        const int w = metrics.horizontalAdvance(text) + 8;
        const int x = hoverX + 4 + w <= area.right() ? hoverX + 4 : hoverX - 4 - w;
        const QRect r(x, y, w, h);
        p.fillRect(r, QColor(255, 255, 255, 225));
        p.setPen(kCursor);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(colour::kInk);
        p.drawText(r, Qt::AlignCenter, text);
    };
    box(SecondsText(at - origin, 3), axisY + 3, kAxisHeight - 5);

    RecordedChange change;
    if (at > recorder.KnownUntilMs(clock()) || !recorder.At(at, change)) return;
    const int offset = Offset();
    p.setClipRect(QRect(0, 0, width(), axisY));
    for (const TimelineRow& row : rows) {
        const int y = row.y - offset;
        if (y + row.height < 0 || y > axisY || !Known(row, change)) continue;
        const unsigned value = RowValue(row, change);
        box(row.bit >= 0 ? QString::number(value) : SignalText(row.signal, value), y + (row.height - 14) / 2,
            14);
    }
}

std::vector<PaintedPart> TimelineView::AccessibleParts() const {
    std::vector<PaintedPart> parts;
    RecordedChange now;
    const std::int64_t at     = paused ? frozenMs : recorder.KnownUntilMs(clock());
    const bool recorded       = recorder.At(at, now);
    const std::int64_t origin = AxisOrigin();
    const int offset          = Offset();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TimelineRow& row = rows[i];
        QString state          = QStringLiteral("нет данных");
        if (recorded && Known(row, now)) {
            const unsigned value = RowValue(row, now);
            state                = row.bit >= 0 ? QString::number(value) : SignalText(row.signal, value);
            if (i < drawnRows.size() && drawnRows[i].steps.size() > 1)
                state +=
                    QStringLiteral(", изменение в ") + SecondsText(drawnRows[i].steps.back().ms - origin, 3);
        }
        parts.push_back(
            {row.name + QStringLiteral(": ") + state, state, QRect(0, row.y - offset, width(), row.height)});
    }
    return parts;
}

void TimelineView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    const double span = std::clamp(spanMs * std::pow(kZoomStep, -notches), kMinSpanMs, kMaxSpanMs);
    if (paused) {
        // The time under the cursor stays where it is.
        const QRect area = PlotRect();
        const double fromRight =
            area.right() + 1 - std::clamp<double>(event->position().x(), area.left(), area.right());
        const double atCursorMs = static_cast<double>(frozenMs) - fromRight * spanMs / area.width();
        frozenMs = static_cast<std::int64_t>(std::llround(atCursorMs + fromRight * span / area.width()));
    }
    spanMs = span;
    event->accept();
    Invalidate();
}

void TimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at  = event->position().toPoint();
    const int offset = Offset();
    if (at.x() < kLabelWidth) {
        // A click on a port's name opens or collapses its bits.
        for (const TimelineRow& row : rows) {
            const int port = PortOf(row);
            if (port && at.y() >= row.y - offset && at.y() < row.y - offset + row.height) {
                SetPortOpen(port, !PortOpen(port));
                return;
            }
        }
        return;
    }
    dragging   = true;
    dragFromX  = at.x();
    dragFromMs = RightMs();
}

void TimelineView::mouseMoveEvent(QMouseEvent* event) {
    hoverX = event->position().toPoint().x();
    if (dragging) {
        const int moved = hoverX - dragFromX;
        if (moved != 0 && !paused) SetPaused(true); // a view that is panned stops following the present
        if (paused) {
            frozenMs =
                dragFromMs - static_cast<std::int64_t>(std::llround(moved * spanMs / PlotRect().width()));
            plotValid = false;
        }
    }
    update();
}

void TimelineView::mouseReleaseEvent(QMouseEvent*) {
    dragging = false;
}

void TimelineView::leaveEvent(QEvent*) {
    hoverX = -1;
    update();
}

} // namespace quorvel
