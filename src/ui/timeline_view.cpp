#include "ui/timeline_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "link/status_recorder.h"
#include "ui/style.h"
#include "ui/virtual_board_window.h"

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
const QColor kInk{0x2B, 0x33, 0x2E};
const QColor kMuted{0x7A, 0x85, 0x7E};
const QColor kBitLine{0x2E, 0x7D, 0x4F};
const QColor kBitFill{0xD6, 0xEB, 0xDB};
const QColor kValueLine{0x2B, 0x5C, 0x8A};
const QColor kCursor{0xC0, 0x39, 0x2B};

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
    if (signal == Signal::Note) return value ? NoteName(static_cast<int>(value)) : QStringLiteral("—");
    return QString::number(value);
}

TimelineView::TimelineView(const StatusRecorder& statusRecorder, QWidget* parent)
    : QWidget(parent), recorder(statusRecorder) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(DesignFont(Face::SansSerif, 11));
    scroll = new QScrollBar(Qt::Vertical, this);
    scroll->hide();
    connect(scroll, &QScrollBar::valueChanged, this, [this] {
        backgroundValid = false;
        update();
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
    paused = pause;
    if (paused) {
        frozenMs = SteadyNowMs();
        frameTimer->stop();
    } else if (isVisible()) {
        frameTimer->start();
    }
    update();
    emit pausedChanged(paused);
}

std::int64_t TimelineView::RightMs() const {
    return paused ? frozenMs : SteadyNowMs();
}

QRect TimelineView::PlotRect() const {
    const int right = width() - kRightMargin - (scroll->isVisible() ? scroll->width() : 0);
    return QRect(QPoint(kLabelWidth, 0),
                 QPoint(std::max(kLabelWidth + 1, right), height() - kAxisHeight - 1));
}

double TimelineView::X(std::int64_t ms, std::int64_t rightMs) const {
    const QRect plot = PlotRect();
    return plot.right() + 1 - static_cast<double>(rightMs - ms) * plot.width() / spanMs;
}

void TimelineView::resizeEvent(QResizeEvent*) {
    const int rowsHeight = height() - kAxisHeight;
    const int hidden     = std::max(0, contentHeight - rowsHeight);
    scroll->setGeometry(width() - scroll->sizeHint().width(), 0, scroll->sizeHint().width(), rowsHeight);
    scroll->setRange(0, hidden);
    scroll->setPageStep(std::max(1, rowsHeight));
    scroll->setVisible(hidden > 0);
    backgroundValid = false;
}

void TimelineView::showEvent(QShowEvent*) {
    if (!paused) frameTimer->start();
}

void TimelineView::hideEvent(QHideEvent*) {
    frameTimer->stop();
}

// Draws only when something would look different: a new change or block, or the time moved a pixel.
void TimelineView::Tick() {
    const QRect plot = PlotRect();
    const auto column =
        static_cast<std::int64_t>(std::floor(static_cast<double>(RightMs()) * plot.width() / spanMs));
    if (column != drawnColumn || recorder.Revision() != drawnRevision)
        update(QRect(kLabelWidth, 0, width() - kLabelWidth, height())); // the names stay as they are
}

// The paper, the names and the rules between the rows: drawn again only when the rows, the size or
// the scroll position change, not for every frame.
void TimelineView::PaintBackground() {
    const qreal ratio = devicePixelRatioF();
    background        = QPixmap(size() * ratio);
    background.setDevicePixelRatio(ratio);
    QPainter p(&background);
    const QRect plot = PlotRect();
    p.fillRect(rect(), kPaper);
    p.fillRect(QRect(0, 0, kLabelWidth, height()), kLabelPaper);
    p.setClipRect(QRect(0, 0, width(), height() - kAxisHeight));
    const int offset = scroll->isVisible() ? scroll->value() : 0;
    for (const TimelineRow& row : rows) {
        const int y = row.y - offset;
        if (y + row.height < 0 || y > plot.bottom()) continue;
        p.setPen(kRule);
        p.drawLine(0, y + row.height - 1, plot.right(), y + row.height - 1);
        p.setPen(row.bit >= 0 ? kMuted : kInk);
        QString name = row.name;
        if (const int port = PortOf(row))
            name = (PortOpen(port) ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + name;
        p.drawText(QRect(6, y, kLabelWidth - 8, row.height), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    backgroundValid = true;
}

void TimelineView::paintEvent(QPaintEvent*) {
    if (!backgroundValid || background.size() != size() * devicePixelRatioF()) PaintBackground();
    QPainter p(this);
    p.drawPixmap(0, 0, background);
    const QRect plot          = PlotRect();
    const std::int64_t right  = RightMs();
    const std::int64_t left   = right - static_cast<std::int64_t>(std::ceil(spanMs));
    const std::int64_t origin = recorder.OriginMs();
    drawnRevision             = recorder.Revision();
    drawnColumn = static_cast<std::int64_t>(std::floor(static_cast<double>(right) * plot.width() / spanMs));
    const std::vector<RecordedChange> changes = recorder.Between(left, right);
    const std::int64_t known                  = recorder.KnownUntilMs(SteadyNowMs());

    DrawAxis(p, right, origin >= 0 ? origin : right);
    p.save();
    p.setClipRect(QRect(plot.left(), 0, plot.width() + 1, height() - kAxisHeight));
    const int offset = scroll->isVisible() ? scroll->value() : 0;
    for (const TimelineRow& row : rows) {
        const int y = row.y - offset;
        if (y + row.height < 0 || y > plot.bottom()) continue;
        DrawRow(p, row, y, changes, right, known);
    }
    p.restore();
    DrawCursor(p, right, origin >= 0 ? origin : right);
    ++frames;
}

namespace {

// One level of a row: from its time until the next step's.
struct Step {
    std::int64_t ms;
    unsigned value;
    bool known;
};

// The row's own steps: a change of another signal is no step of this row.
std::vector<Step> StepsOf(const TimelineRow& row, const std::vector<RecordedChange>& changes,
                          std::int64_t end) {
    std::vector<Step> steps;
    for (const RecordedChange& c : changes) {
        if (c.timeMs > end) break;
        const Step step{c.timeMs, RowValue(row, c), Known(row, c)};
        if (!steps.empty() && steps.back().known == step.known &&
            (!step.known || steps.back().value == step.value))
            continue;
        steps.push_back(step);
    }
    return steps;
}

} // namespace

void TimelineView::DrawRow(QPainter& p, const TimelineRow& row, int y,
                           const std::vector<RecordedChange>& changes, std::int64_t right,
                           std::int64_t known) const {
    const std::int64_t end        = std::min(right, known);
    const std::vector<Step> steps = StepsOf(row, changes, end);
    const bool bits               = row.bit >= 0;
    unsigned low = UINT_MAX, high = 0;
    for (const Step& step : steps) {
        if (!step.known) continue;
        low  = std::min(low, step.value);
        high = std::max(high, step.value);
    }
    if (low > high) return; // nothing known in view
    const int textHeight = 13;
    const double top     = bits ? y + 3 : y + textHeight + 2;
    const double bottom  = y + row.height - 4;
    auto level           = [&](unsigned v) {
        if (bits) return v ? top : bottom;
        if (high == low) return (top + bottom) / 2;
        return bottom - (bottom - top) * (v - low) / static_cast<double>(high - low);
    };
    const QRect plot  = PlotRect();
    const double xMin = plot.left() - 2.0, xMax = plot.right() + 2.0;
    auto xOf = [&](std::int64_t ms) { return std::clamp(X(ms, right), xMin, xMax); };

    QFont small = font();
    small.setPixelSize(10);
    const QFontMetrics metrics(small);
    p.setFont(small);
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
        const double x1  = xOf(i + 1 < steps.size() ? steps[i + 1].ms : end);
        if (!step.known) {
            finish(x0);
            continue;
        }
        if (bits && step.value && x1 - x0 >= 1) p.fillRect(QRectF(x0, top, x1 - x0, bottom - top), kBitFill);
        if (drawing)
            line.Change(x0, level(step.value));
        else
            line.Start(x0, level(step.value));
        drawing = true;
        // The value where it changes, where there is room to write it.
        if (!bits) {
            const QString text = SignalText(row.signal, step.value);
            const double from  = std::max(x0, static_cast<double>(plot.left()));
            if (x1 - from >= metrics.horizontalAdvance(text) + 6) {
                p.setPen(kInk);
                p.drawText(QRectF(from + 3, row.y + 1, x1 - from - 3, textHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, text);
            }
        }
    }
    finish(xOf(end));
}

void TimelineView::DrawAxis(QPainter& p, std::int64_t right, std::int64_t origin) const {
    const QRect plot                       = PlotRect();
    static constexpr std::int64_t kSteps[] = {1,      2,      5,      10,      20,      50,     100,   200,
                                              500,    1000,   2000,   5000,    10000,   20000,  30000, 60000,
                                              120000, 300000, 600000, 1200000, 1800000, 3600000};
    const double pxPerMs                   = plot.width() / spanMs;
    std::int64_t step                      = kSteps[std::size(kSteps) - 1];
    for (const std::int64_t s : kSteps)
        if (static_cast<double>(s) * pxPerMs >= kMinTickPx) {
            step = s;
            break;
        }
    const int decimals      = step >= 1000 ? 0 : step >= 100 ? 1 : step >= 10 ? 2 : 3;
    const std::int64_t left = right - static_cast<std::int64_t>(std::ceil(spanMs));
    const std::int64_t from = left - origin;
    std::int64_t tick       = (from >= 0 ? (from + step - 1) / step : from / step) * step;
    p.setFont(font());
    const int axisY = height() - kAxisHeight;
    p.setPen(kRule);
    p.drawLine(plot.left(), axisY, plot.right(), axisY);
    for (; origin + tick <= right; tick += step) {
        const double x = X(origin + tick, right);
        p.setPen(kGrid);
        p.drawLine(QPointF(x, 0), QPointF(x, axisY));
        p.setPen(kMuted);
        p.drawLine(QPointF(x, axisY), QPointF(x, axisY + 4));
        p.drawText(QRectF(x - 50, axisY + 4, 100, kAxisHeight - 5), Qt::AlignHCenter | Qt::AlignTop,
                   SecondsText(tick, decimals));
    }
    p.setPen(kMuted);
    p.drawText(QRect(6, axisY, kLabelWidth - 8, kAxisHeight), Qt::AlignLeft | Qt::AlignVCenter,
               paused ? QStringLiteral("пауза") : QStringLiteral("время"));
}

void TimelineView::DrawCursor(QPainter& p, std::int64_t right, std::int64_t origin) const {
    const QRect plot = PlotRect();
    if (hoverX < plot.left() || hoverX > plot.right()) return;
    const std::int64_t at =
        right - static_cast<std::int64_t>(std::llround((plot.right() + 1 - hoverX) * spanMs / plot.width()));
    const int axisY = height() - kAxisHeight;
    p.setPen(QPen(kCursor, 1));
    p.drawLine(hoverX, 0, hoverX, axisY);

    QFont small = font();
    small.setPixelSize(10);
    p.setFont(small);
    const QFontMetrics metrics(small);
    auto box = [&](const QString& text, int y, int h) {
        const int w = metrics.horizontalAdvance(text) + 8;
        const int x = hoverX + 4 + w <= plot.right() ? hoverX + 4 : hoverX - 4 - w;
        const QRect r(x, y, w, h);
        p.fillRect(r, QColor(255, 255, 255, 225));
        p.setPen(kCursor);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(kInk);
        p.drawText(r, Qt::AlignCenter, text);
    };
    box(SecondsText(at - origin, 3), axisY + 3, kAxisHeight - 5);

    RecordedChange change;
    if (at > recorder.KnownUntilMs(SteadyNowMs()) || !recorder.At(at, change)) return;
    const int offset = scroll->isVisible() ? scroll->value() : 0;
    p.setClipRect(QRect(0, 0, width(), axisY));
    for (const TimelineRow& row : rows) {
        const int y = row.y - offset;
        if (y + row.height < 0 || y > axisY || !Known(row, change)) continue;
        const unsigned value = RowValue(row, change);
        box(row.bit >= 0 ? QString::number(value) : SignalText(row.signal, value), y + (row.height - 14) / 2,
            14);
    }
}

void TimelineView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    const double span = std::clamp(spanMs * std::pow(kZoomStep, -notches), kMinSpanMs, kMaxSpanMs);
    if (paused) {
        // The time under the cursor stays where it is.
        const QRect plot = PlotRect();
        const double fromRight =
            plot.right() + 1 - std::clamp<double>(event->position().x(), plot.left(), plot.right());
        const double atCursorMs = static_cast<double>(frozenMs) - fromRight * spanMs / plot.width();
        frozenMs = static_cast<std::int64_t>(std::llround(atCursorMs + fromRight * span / plot.width()));
    }
    spanMs = span;
    event->accept();
    update();
}

void TimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at  = event->position().toPoint();
    const int offset = scroll->isVisible() ? scroll->value() : 0;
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
        if (paused)
            frozenMs =
                dragFromMs - static_cast<std::int64_t>(std::llround(moved * spanMs / PlotRect().width()));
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
