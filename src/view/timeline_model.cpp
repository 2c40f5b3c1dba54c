/*
 * Turns the record of the board's states into rows, lines, boxes and texts with coordinates, and
 * draws nothing itself. BuildRows lays out the rows. Frame fixes the right edge of the view, reads
 * the changes in it, measures the rows in sight and tells which bands need drawing; Strip then
 * describes the contents of a band. Scales, Axis, Mark and CursorAt place things by the state the
 * last Frame left, so they belong after it. Zooming, panning, pausing, another record or a new row
 * layout clears `valid`, and the next Frame then asks for the whole picture.
 */
#include "view/timeline_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace quorvel {
namespace {

constexpr int kBitRowHeight   = 17;
constexpr int kValueRowHeight = 30;
constexpr int kTopMargin      = 4;
constexpr double kMinSpanMs   = 20;
constexpr double kMaxSpanMs   = 60.0 * 60 * 1000;
constexpr double kZoomStep    = 1.25; // per notch of the wheel
constexpr int kMinTickPx      = 70;
constexpr int kBoxHeight      = 14; // a value's box under the cursor

// Must stay in ascending order: TickMs takes the first step that is wide enough, and falls back on
// the last one.
constexpr std::int64_t kTickSteps[] = {1,      2,      5,      10,      20,      50,     100,   200,
                                       500,    1000,   2000,   5000,    10000,   20000,  30000, 60000,
                                       120000, 300000, 600000, 1200000, 1800000, 3600000};

// A stepped line that keeps at most four points per pixel column, however many changes fall in it: a
// column with many changes shows as a bar from the lowest to the highest level it reached.
class StepLine {
  public:
    void Start(double x, double y) {
        // One StepLine serves several stretches of a row, and End has moved the points away, so
        // the vector is cleared before it is used again.
        points.clear();
        points.push_back({x, y});
        column = static_cast<int>(std::floor(x));
        low = high = last = y;
        pending           = false;
    }
    // Example: a line starts at x 10.5 on level 12, then changes to 5 and 20 in the same column
    // and to 8 at x 14.5. The first column closes as a bar from 5 to 20, a level run at 20 leads
    // to 14.5, and the bar there spans 8 to 20.
    void Change(double x, double y) {
        const int c = static_cast<int>(std::floor(x));
        if (c != column) {
            CloseColumn();
            points.push_back({x, last});
            column = c;
            // The new column begins at the level the line arrives with, so its bar joins the run
            // that leads to it.
            low = high = last;
        }
        low     = std::min(low, y);
        high    = std::max(high, y);
        last    = y;
        pending = true;
    }
    std::vector<TimelinePoint> End(double x) {
        CloseColumn();
        points.push_back({x, last});
        return std::move(points);
    }

  private:
    void CloseColumn() {
        if (!pending) return;
        // The last point is the one that entered the column, so its x serves the whole bar. Ending
        // on `last` lets the next level run leave from the right height.
        const double x = points.back().x;
        points.push_back({x, low});
        points.push_back({x, high});
        points.push_back({x, last});
        pending = false;
    }

    std::vector<TimelinePoint> points;
    int column = INT_MIN;
    double low = 0, high = 0, last = 0;
    bool pending = false;
};

unsigned RowValue(const TimelineRow& row, const RecordedChange& change) {
    const unsigned value = SignalValue(change.status, row.signal);
    // Bit 0 is the lowest: of the value 165 (10100101) a row with bit 2 shows 1 and a row with bit
    // 1 shows 0. A row with bit -1 takes the value whole.
    return row.bit >= 0 ? (value >> row.bit) & 1u : value;
}

// The note is known only where the board itself recorded it.
bool Known(const TimelineRow& row, const RecordedChange& change) {
    return row.signal != Signal::Note || change.exact;
}

// The text of a row's value: a bit as 0 or 1, a value as TimelineValueText.
std::string RowText(const TimelineRow& row, unsigned value) {
    return row.bit >= 0 ? std::to_string(value) : TimelineValueText(row.signal, value);
}

// The port whose value a row shows (1..7); 0 for any other row.
int PortOf(const TimelineRow& row) {
    // The range test relies on Port1 to Port7 being consecutive. The rows of a port's single lines
    // give 0 too, so PortAt and NameOf treat only the value row as the one that opens and closes.
    if (row.bit >= 0 || row.signal < Signal::Port1 || row.signal > Signal::Port7) return 0;
    return static_cast<int>(row.signal) - static_cast<int>(Signal::Port1) + 1;
}

// Lines through the pixels' centres: a line half way between two rows of pixels would fall on either,
// as the line's length decides, and a picture drawn in pieces would differ from one drawn whole.
double Centre(double at) {
    return std::floor(at) + 0.5;
}

} // namespace

std::string TimelineValueText(Signal signal, unsigned value) {
    if (signal == Signal::Note) return value ? NoteName(value) : "—";
    return std::to_string(value);
}

std::string SecondsText(std::int64_t ms, int decimals) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f с", decimals, static_cast<double>(ms) / 1000.0);
    return buffer;
}

std::string TimelineInfoText(bool exactFeed, std::size_t changes, std::int64_t minutes) {
    std::string text = exactFeed ? "виртуальная плата: изменения в её собственном времени"
                                 : "плата: состояние по опросам (20 в секунду)";
    return text + " · записано изменений: " + std::to_string(changes) + " за " + std::to_string(minutes) +
           " мин";
}

// The record is held by pointer, so it must outlive the model or be replaced through ShowRecord
// first. The rows are laid out at once, so they can be asked for before any Frame.
TimelineModel::TimelineModel(const StatusRecorder& statusRecorder, TimelineFonts textFonts)
    : recorder(&statusRecorder), fonts(std::move(textFonts)), clock(SteadyNowMs) {
    BuildRows();
}

void TimelineModel::ShowRecord(const StatusRecorder& record) {
    recorder      = &record;
    // Revisions count within one record, and two records may stand at the same number. The old
    // number is therefore dropped together with the picture.
    drawnRevision = ~std::uint64_t{0};
    valid         = false;
}

void TimelineModel::SetMark(std::optional<TimelineMarkSpec> wanted) {
    mark  = std::move(wanted);
    valid = false;
    if (!mark || !mark->hasRow) return;
    const int port = static_cast<int>(mark->signal) - static_cast<int>(Signal::Port1) + 1;
    // A single line of a port has a row only while its port is open, so the port is opened for the
    // mark; a mark on the port's whole value leaves it as it is. Signals that are not ports give a
    // number outside 1 to 7. Taking the mark away closes nothing again.
    if (port >= 1 && port <= 7 && mark->bit >= 0) SetPortOpen(port, true);
    if (mark->signal == Signal::Note) SetNoteShown(true);
}

// Pauses the view so that the moment `ms` is in it. A run of 3005 ms in a view of 10000 needs 3306
// with its tenth of room, so the view shrinks to 3306 and starts at the record's start. A longer
// run keeps the span: a moment in the first three quarters of a view from the start gets that
// view, a later one stands a quarter of the span before the right edge.
void TimelineModel::FreezeAt(std::int64_t ms, std::int64_t endMs) {
    const std::int64_t first = recorder->FirstMs();
    // A run shorter than the view fills it whole (a lesson task's few seconds, not ten seconds' room).
    const std::int64_t length = first >= 0 ? endMs - first : 0;
    const double room         = std::ceil(static_cast<double>(length) * 1.1);
    const bool whole          = length > 0 && room <= settings.spanMs;
    if (whole) settings.spanMs = std::clamp(room, kMinSpanMs, kMaxSpanMs);
    const std::int64_t span = std::llround(settings.spanMs);
    settings.paused         = true;
    settings.frozenMs = first >= 0 && (whole || ms - first < span - span / 4) ? first + span : ms + span / 4;
    valid             = false;
}

// Gives null also when the wanted row is not laid out at present, for example after its port was
// closed again; Mark then shows the moment without a row. The pointer holds only until the next
// BuildRows.
const TimelineRow* TimelineModel::MarkRow() const {
    if (!mark || !mark->hasRow) return nullptr;
    for (const TimelineRow& row : rows)
        if (row.signal == mark->signal && row.bit == mark->bit) return &row;
    return nullptr;
}

// Answers in stages: nothing when the moment is outside the plot, only the x when its row is
// missing or scrolled out of sight, otherwise the row's place and the text's box as well.
TimelineMark TimelineModel::Mark() const {
    TimelineMark shown;
    if (!mark) return shown;
    const double x = std::floor(X(mark->atMs));
    if (x < PlotLeft() || x > PlotRight()) return shown;
    shown.shown            = true;
    shown.x                = static_cast<int>(x);
    const TimelineRow* row = MarkRow();
    if (!row) return shown;
    const int y = row->y - offset;
    if (y + row->height < 0 || y > RowsHeight()) return shown;
    shown.row       = true;
    shown.rowY      = y;
    shown.rowHeight = row->height;
    const int w     = TextWidth(mark->text) + 8;
    // The box stands to the right of the line, or to the left where it would pass the plot's edge.
    const int bx    = shown.x + 4 + w <= PlotRight() ? shown.x + 4 : shown.x - 4 - w;
    shown.box       = {static_cast<double>(bx), static_cast<double>(y + (row->height - kBoxHeight) / 2),
                       static_cast<double>(w), static_cast<double>(kBoxHeight), mark->text};
    return shown;
}

// Leaves `valid` alone, so Frame does not notice a new size or scroll position by itself: a caller
// whose old picture no longer fits has to pass pictureKept as false.
void TimelineModel::SetGeometry(int viewWidth, int viewHeight, int scrollBar, int scrolled) {
    width          = viewWidth;
    height         = viewHeight;
    scrollBarWidth = scrollBar;
    offset         = scrolled;
}

// Places are counted from the top of the content, before scrolling. With all ports closed порт_1
// is at 4 and порт_2 at 34; opening порт_1 puts eight rows of 17 between them and moves порт_2 to
// 170. What was measured for the old rows goes by index and no longer matches, so `valid` is
// cleared.
void TimelineModel::BuildRows() {
    rows.clear();
    const auto add = [this](Signal signal, int bit, std::string name) {
        rows.push_back({signal, bit, std::move(name), 0, bit >= 0 ? kBitRowHeight : kValueRowHeight});
    };
    for (int port = 1; port <= 7; ++port) {
        const auto signal        = static_cast<Signal>(static_cast<int>(Signal::Port1) + port - 1);
        const std::string number = std::to_string(port);
        add(signal, -1, "порт_" + number);
        if (PortOpen(port))
            for (int bit = 0; bit < 8; ++bit)
                add(signal, bit, "  порт_" + number + "." + std::to_string(bit + 1));
    }
    for (int i = 1; i <= 4; ++i) add(Signal::Relays, i - 1, "реле_" + std::to_string(i));
    for (int i = 1; i <= 6; ++i) add(Signal::Keys, i - 1, "ключ_" + std::to_string(i));
    for (int i = 1; i <= 4; ++i) add(Signal::Buttons, i - 1, "кн_" + std::to_string(i));
    if (settings.noteShown) add(Signal::Note, -1, "звук");
    add(Signal::VarA, -1, "А");
    add(Signal::VarB, -1, "В");
    add(Signal::Step, -1, "шаг");
    int y = kTopMargin;
    for (TimelineRow& row : rows) {
        row.y = y;
        y += row.height;
    }
    contentHeight = y + kTopMargin;
    valid         = false;
}

bool TimelineModel::SetPortOpen(int port, bool open) {
    // False means that nothing changed, whether the port does not exist or already stands as
    // asked; the rows are then not rebuilt.
    if (port < 1 || port > 7 || PortOpen(port) == open) return false;
    settings.portOpen[static_cast<std::size_t>(port - 1)] = open;
    BuildRows();
    return true;
}

bool TimelineModel::SetNoteShown(bool shown) {
    if (shown == settings.noteShown) return false;
    settings.noteShown = shown;
    BuildRows();
    return true;
}

int TimelineModel::PortAt(int x, int y) const {
    // Only the names' column opens and closes ports. A row owns its top pixel but not the one
    // below its last, so a point on a border belongs to one row.
    if (x >= kLabelWidth) return 0;
    for (const TimelineRow& row : rows) {
        const int port = PortOf(row);
        if (port && y >= row.y - offset && y < row.y - offset + row.height) return port;
    }
    return 0;
}

std::string TimelineModel::NameOf(const TimelineRow& row) const {
    const int port = PortOf(row);
    if (!port) return row.name;
    return (PortOpen(port) ? "▾ " : "▸ ") + row.name;
}

void TimelineModel::TakeSettings(const TimelineSettings& from) {
    settings = from;
    // The settings decide which ports are open and whether the note has a row, so the layout must
    // follow them.
    BuildRows();
}

bool TimelineModel::SetPaused(bool pause) {
    if (pause == settings.paused) return false;
    // Where the picture stands, so that it does not jump (asked before it counts as paused).
    if (pause) settings.frozenMs = RightMs();
    settings.paused = pause;
    valid           = false;
    return true;
}

void TimelineModel::Zoom(double notches, double x) {
    // Positive notches narrow the view: one notch turns 10000 ms into 8000, one the other way into
    // 12500.
    const double span = std::clamp(settings.spanMs * std::pow(kZoomStep, -notches), kMinSpanMs, kMaxSpanMs);
    if (settings.paused) {
        // The time under the cursor stays where it is.
        const double fromRight = PlotRight() + 1 - std::clamp<double>(x, kLabelWidth, PlotRight());
        // Example: on a plot 500 px wide with 10000 ms in view, a cursor 100 px from the right
        // edge is 2000 ms before it. After one notch inwards the same 100 px hold 1600 ms, so the
        // right edge moves back by 400. A cursor over the names counts as standing at the plot's
        // left edge. A running view needs none of this, as its right edge follows the clock.
        const double atCursorMs =
            static_cast<double>(settings.frozenMs) - fromRight * settings.spanMs / PlotWidth();
        settings.frozenMs = std::llround(atCursorMs + fromRight * span / PlotWidth());
    }
    settings.spanMs = span;
    valid           = false;
}

void TimelineModel::PanFrom(std::int64_t fromMs, int moved) {
    // `fromMs` is the right edge when the drag began and `moved` the whole distance since, so
    // rounding does not add up over many calls. A drag to the right brings earlier times into
    // view.
    settings.frozenMs = fromMs - std::llround(moved * settings.spanMs / PlotWidth());
    valid             = false;
}

int TimelineModel::PlotRight() const {
    // At least one column past the names remains in a very narrow window; the clamps between
    // kLabelWidth and this edge need their lower bound not to exceed the upper.
    return std::max(kLabelWidth + 1, width - kRightMargin - scrollBarWidth);
}

// A whole number of columns apart, two frames place a time a whole number of pixels apart, exactly:
// what was drawn for one can be moved to serve the next.
double TimelineModel::X(std::int64_t ms) const {
    // The right edge's own time falls on PlotRight() + 1, just past the last column. At 0.05 px
    // per ms with drawnColumn 1000, the time 19000 is column 950 and lands 50 px to the left of
    // that.
    return PlotRight() + 1 + (static_cast<double>(ms) * PxPerMs() - drawnColumn);
}

double TimelineModel::LiveColumn() const {
    // Rounded down to a whole column. With fractions, Frame would refuse to move the old picture
    // and would ask for the whole one every time.
    return std::floor(static_cast<double>(clock()) * PxPerMs());
}

double TimelineModel::ShownColumn() const {
    return settings.paused ? static_cast<double>(settings.frozenMs) * PxPerMs() : LiveColumn();
}

std::int64_t TimelineModel::RightMs() const {
    if (settings.paused) return settings.frozenMs;
    // While a frame is valid, its edge counts rather than the clock, which has run on since it was
    // drawn; pausing thus freezes what is on the screen.
    return valid ? std::llround(drawnColumn / PxPerMs()) : clock();
}

std::int64_t TimelineModel::AxisOrigin() const {
    // Without a start to count from, the right edge is zero and the times to its left are
    // negative.
    return drawnOrigin >= 0 ? drawnOrigin : std::llround(drawnColumn / PxPerMs());
}

bool TimelineModel::MsAt(int x, std::int64_t& ms) const {
    if (x < kLabelWidth || x > PlotRight()) return false;
    // The inverse of X, rounded to a millisecond. Outside the plot `ms` is left untouched, so
    // callers must look at the result first.
    ms = std::llround((drawnColumn - (PlotRight() + 1 - x)) / PxPerMs());
    return true;
}

// At 0.05 px per ms a step of 1000 gives 50 px, under the 70 required, so 2000 with its 100 px is
// taken.
std::int64_t TimelineModel::TickMs() const {
    for (const std::int64_t s : kTickSteps)
        if (static_cast<double>(s) * PxPerMs() >= kMinTickPx) return s;
    return kTickSteps[std::size(kTickSteps) - 1];
}

bool TimelineModel::HasNews(double column) const {
    const bool moved = column != drawnColumn;
    // Without a record the axis counts from the right edge: the picture stands still.
    const bool still = drawnOrigin < 0 && recorder->OriginMs() < 0;
    // A new picture is due when there is no valid one, when the record has a new revision, or when
    // the column moved while there is a start for the axis to count from.
    return !(valid && recorder->Revision() == drawnRevision && (!moved || still));
}

int TimelineModel::TextWidth(const std::string& text) const {
    const auto found = textWidths.find(text);
    if (found != textWidths.end()) return found->second;
    // Emptying the map once it has outgrown 4096 texts bounds its size at the price of measuring
    // some again. The cached widths hold only while the measuring function answers the same for
    // the same text.
    if (textWidths.size() > 4096) textWidths.clear();
    const int measured = fonts.valueWidth(text);
    textWidths.emplace(text, measured);
    return measured;
}

TimelineModel::RowDrawn TimelineModel::Measure(std::size_t index) const {
    const TimelineRow& row = rows[index];
    RowDrawn drawn;
    for (const RecordedChange& c : changes) {
        // Changes are folded into steps of this one row: values 5, 5, 7, 7 give two steps, at the
        // first 5 and the first 7. Neighbouring unknown stretches merge whatever value they carry.
        const Step step{c.timeMs, RowValue(row, c), Known(row, c)};
        // A change of another signal is no step of this row.
        if (!drawn.steps.empty() && drawn.steps.back().known == step.known &&
            (!step.known || drawn.steps.back().value == step.value))
            continue;
        drawn.steps.push_back(step);
    }
    for (const Step& step : drawn.steps) {
        // An unknown value must not stretch the scale. A row without any known step keeps its low
        // above its high, which RowStrip reads as nothing to draw.
        if (!step.known) continue;
        drawn.low  = std::min(drawn.low, step.value);
        drawn.high = std::max(drawn.high, step.value);
    }
    if (row.bit >= 0) return drawn;
    // The newest step that has its value written is remembered, so that the next Frame can tell
    // which values have found room since.
    for (std::size_t i = drawn.steps.size(); i-- > 0;)
        if (Named(row, drawn.steps, i)) {
            drawn.namedMs = drawn.steps[i].ms;
            break;
        }
    // The value of a step that began before the view is pinned to the left edge and does not
    // travel with the picture. Its width, with margins, tells Frame how much to draw again there.
    if (!drawn.steps.empty() && drawn.steps[0].known && X(drawn.steps[0].ms) <= kLabelWidth)
        drawn.heldWidth = 3 + TextWidth(TimelineValueText(row.signal, drawn.steps[0].value)) + 6;
    return drawn;
}

// A value row's step has its value written where the step is wide enough for it; a step that began
// before the view has it at the left edge.
bool TimelineModel::Named(const TimelineRow& row, const std::vector<Step>& steps, std::size_t i) const {
    if (row.bit >= 0 || !steps[i].known) return false;
    const double xMin = kLabelWidth - 2.0, xMax = PlotRight() + 2.0;
    const double x0   = std::clamp(X(steps[i].ms), xMin, xMax);
    // The last step reaches to the end of what is known, so it grows from frame to frame and may
    // gain its text without any new change.
    const double x1   = std::clamp(X(i + 1 < steps.size() ? steps[i + 1].ms : drawnEndMs), xMin, xMax);
    // Six pixels are kept free: a step seen over 40 px can hold a text of up to 34.
    const double room = x1 - std::max(x0, static_cast<double>(kLabelWidth)) - 6;
    // Most steps of a busy row are narrower than any text: they are told without measuring one.
    return room >= 1 && room >= TextWidth(TimelineValueText(row.signal, steps[i].value));
}

// Sets the state that the drawing methods read, and compares it with that of the previous call.
// The answer is either the whole plot or a shift to the left by dx with the bands that the shift
// leaves wrong. The caller has to carry out every answer, since the next call takes this frame as
// drawn.
TimelineFrame TimelineModel::Frame(double column, bool pictureKept) {
    const int left            = kLabelWidth;
    const int sizeWidth       = PictureWidth();
    const int sizeHeight      = std::max(1, RowsHeight());
    const int right           = left + sizeWidth;
    const double moved        = column - drawnColumn;
    const std::int64_t oldEnd = drawnEndMs, oldNewest = drawnNewest;
    std::vector<RowDrawn> old;
    // The old measurements are kept for the comparison below. Rows outside the view are not
    // measured and stay at their defaults.
    old.swap(drawnRows);
    drawnColumn          = column;
    const double rightMs = column / PxPerMs();
    const auto fromMs    = static_cast<std::int64_t>(std::floor(rightMs - settings.spanMs));
    // The lines end where the record is known to reach, which may be short of the right edge.
    drawnEndMs    = std::min(static_cast<std::int64_t>(std::floor(rightMs)), recorder->KnownUntilMs(clock()));
    drawnRevision = recorder->Revision();
    // The axis counts from the last start the view reaches, or from the record's start before any.
    const std::int64_t start  = recorder->LastStartMs(static_cast<std::int64_t>(std::floor(rightMs)));
    const std::int64_t origin = start >= 0 ? start : recorder->OriginMs();
    const bool newOrigin      = origin != drawnOrigin;
    drawnOrigin               = origin;
    changes                   = recorder->Between(fromMs, drawnEndMs);
    drawnNewest               = changes.empty() ? -1 : changes.back().timeMs;
    // Asked for a little wider than the view, so that rounding loses no start at its edges; Strip
    // sorts them out by pixel.
    drawnStarts = recorder->StartsBetween(fromMs - 1, static_cast<std::int64_t>(std::ceil(rightMs)) + 1);
    drawnRows.resize(rows.size());
    // Tells that the scales' numbers need drawing again: the number of rows changed, or the lowest
    // or highest value of a value row did, including one that scrolled into or out of sight.
    scalesMoved = old.size() != rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int y = rows[i].y - offset;
        if (y + rows[i].height >= 0 && y < sizeHeight) drawnRows[i] = Measure(i);
        if (i < old.size() && rows[i].bit < 0 &&
            (drawnRows[i].low != old[i].low || drawnRows[i].high != old[i].high))
            scalesMoved = true;
    }

    // Moving the picture serves only a whole number of pixels, the same axis and size, and a record
    // known at least as far as before (less is known once the board's own record is off).
    const bool whole = !valid || settings.paused || !pictureKept || newOrigin || origin < 0 || moved < 0 ||
                       moved >= sizeWidth || moved != std::round(moved) || drawnEndMs < oldEnd ||
                       old.size() != rows.size();
    valid = true;
    TimelineFrame frame;
    if (whole) {
        // A row of -1 stands for all rows.
        frame.bands.push_back({left, right, -1});
        return frame;
    }
    frame.whole        = false;
    frame.dx           = static_cast<int>(moved);
    // One column further left than the change, so that the joint of the line there is drawn again
    // too, and kept within the plot.
    const auto column0 = [&](std::int64_t ms) {
        return std::clamp(static_cast<int>(std::floor(X(ms))) - 1, left, right);
    };
    // The columns the move exposed, from where the record was drawn up to, or from the first change
    // that came in since, if the board reported it late.
    std::int64_t firstNew = -1;
    for (const RecordedChange& c : changes)
        if (c.timeMs > oldNewest) {
            firstNew = c.timeMs;
            break;
        }
    // X already counts from the new edge, so the old end is sought where the shift has put it.
    // With the right edge at 600, a shift of 3 exposes the columns from 597; if the lines had
    // ended at 590, drawing starts there instead.
    int from = std::min(right - frame.dx, column0(oldEnd));
    if (firstNew >= 0) from = std::min(from, column0(firstNew));
    frame.bands.push_back({from, right, -1});

    // The value rows: a scale that moved, a value now written, a value held at the left edge, a step
    // that a late change cut short.
    for (std::size_t i = 0; i < rows.size() && i < old.size(); ++i) {
        if (rows[i].bit >= 0) continue;
        const RowDrawn& was = old[i];
        const RowDrawn& now = drawnRows[i];
        const int only      = static_cast<int>(i);
        // With another scale every level of the row lies at a new height, so its full width is
        // drawn again.
        if (now.low != was.low || now.high != was.high) {
            frame.bands.push_back({left, right, only});
            continue;
        }
        int again = right;
        for (std::size_t s = 0; s < now.steps.size(); ++s) {
            const Step& step = now.steps[s];
            // A step newer than the last one written has gained room for its value. Its text
            // starts at the step's beginning, which may lie well to the left of the common band.
            if (step.ms > was.namedMs && Named(rows[i], now.steps, s))
                again = std::min(again, column0(step.ms));
            // The step in force when the late change came in was drawn running on to the old end.
            // It is shorter now, and its text may no longer fit.
            if (firstNew >= 0 && firstNew < oldEnd && step.ms < firstNew &&
                (s + 1 == now.steps.size() || now.steps[s + 1].ms >= firstNew))
                again = std::min(again, column0(step.ms));
        }
        // Only the part to the left of `from` is added, as the common band covers the rest.
        if (again < from) frame.bands.push_back({again, from, only});
        // The wider of the two texts counts: the old one has to go and the new one has to fit.
        const int held = std::max(was.heldWidth, now.heldWidth);
        if (held > 0) frame.bands.push_back({left, std::min(right, left + held), only});
    }
    return frame;
}

bool TimelineModel::Shown(std::size_t index, int only) const {
    const int y = rows[index].y - offset;
    return (only < 0 || static_cast<std::size_t>(only) == index) && y + rows[index].height >= 0 &&
           y < RowsHeight();
}

// Gathers what is seen between two columns, for all rows or just for `only`. The contents are not
// cut to the strip: grid lines, level runs and texts may reach past it and have to be clipped when
// drawn.
TimelineStrip TimelineModel::Strip(int fromX, int toX, int only) const {
    TimelineStrip strip;
    strip.fromX  = fromX;
    strip.toX    = toX;
    strip.top    = 0;
    strip.bottom = RowsHeight();
    if (only >= 0) {
        const TimelineRow& row = rows[static_cast<std::size_t>(only)];
        strip.top              = std::max(strip.top, row.y - offset);
        strip.bottom           = std::min(strip.bottom, row.y - offset + row.height);
    }
    strip.empty = toX <= fromX || strip.bottom <= strip.top;
    if (strip.empty) return strip;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (Shown(i, only)) strip.rules.push_back(rows[i].y - offset + rows[i].height - 1);
    // The grid: a line at each tick of the axis.
    const std::int64_t step   = TickMs();
    const std::int64_t origin = AxisOrigin();
    // The grid starts from the tick at or before the strip's left side. Rounding down, not towards
    // zero, keeps this right for times before the origin: half a step before it gives tick -1.
    const double fromMs       = (drawnColumn - (PlotRight() + 1 - (fromX - 1))) / PxPerMs();
    for (auto k = static_cast<std::int64_t>(
             std::floor((fromMs - static_cast<double>(origin)) / static_cast<double>(step)));
         ; ++k) {
        const double x = X(origin + k * step);
        if (x > toX + 1) break;
        strip.grid.push_back(x);
    }
    // Each start of the program, across every row.
    for (const std::int64_t startMs : drawnStarts) {
        const double x = Centre(X(startMs));
        if (x >= fromX - 1 && x <= toX + 1) strip.starts.push_back(static_cast<int>(std::floor(x)));
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (Shown(i, only)) strip.rows.push_back(RowStrip(i, rows[i].y - offset, fromX, toX));
    return strip;
}

TimelineRowStrip TimelineModel::RowStrip(std::size_t index, int y, int fromX, int toX) const {
    const TimelineRow& row         = rows[index];
    const RowDrawn& drawn          = drawnRows[index];
    const std::vector<Step>& steps = drawn.steps;
    TimelineRowStrip strip;
    strip.row  = index;
    strip.bits = row.bit >= 0;
    if (drawn.low > drawn.high) return strip; // nothing known in view
    // A value row keeps the height of a text free above its highest level, since the value is
    // written on top of its line.
    const double top    = strip.bits ? y + 3 : y + kTextHeight + 3;
    const double bottom = y + row.height - 4;
    const double xMin = kLabelWidth - 2.0, xMax = PlotRight() + 2.0;
    // Held to two pixels beyond the plot, so that a step from long ago gives no far-off coordinate
    // and its end stays out of sight.
    const auto xOf    = [&](std::int64_t ms) { return std::clamp(X(ms), xMin, xMax); };
    const auto inBand = [&](double x0, double x1) { return x1 >= fromX - 1 && x0 <= toX + 1; };

    StepLine line;
    bool drawing      = false;
    const auto finish = [&](double x) {
        if (!drawing) return;
        strip.lines.push_back(line.End(x));
        drawing = false;
    };
    // A strip takes only the steps that reach into it: a busy row has hundreds in view.
    std::size_t first = 0;
    while (first + 1 < steps.size() && xOf(steps[first + 1].ms) < fromX - 1) ++first;
    // `first` is the step in force at the strip's left side, so a line that began before the strip
    // is still drawn in it.
    for (std::size_t i = first; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const double x0  = xOf(step.ms);
        if (x0 > toX + 1) break;
        const double x1 = xOf(i + 1 < steps.size() ? steps[i + 1].ms : drawnEndMs);
        if (!step.known) {
            // The line breaks off where the value becomes unknown; the next known step starts a
            // new one.
            finish(Centre(x0));
            continue;
        }
        // The fill under a bit that is 1 has both ends on whole pixels, so neighbouring strips
        // give the same rectangle. A step that stays within one column gets no fill, and the line
        // alone shows it.
        if (strip.bits && step.value && std::floor(x1) > std::floor(x0) && inBand(x0, x1))
            strip.fills.push_back({std::floor(x0), top, std::floor(x1) - std::floor(x0), bottom - top});
        const double level = Level(index, y, step.value);
        if (drawing)
            line.Change(Centre(x0), level);
        else
            line.Start(Centre(x0), level);
        drawing = true;
        // The value where it changes, where there is room to write it: on its own line, a low value
        // low, a high one high.
        if (!strip.bits && Named(row, steps, i)) {
            // A step that began before the view has its text at the plot's left edge, the place
            // for which Measure reserves heldWidth.
            const double from = std::max(std::floor(x0), static_cast<double>(kLabelWidth));
            if (inBand(from, x1))
                strip.values.push_back(
                    {from + 3, level - 0.5, x1 - from - 3, TimelineValueText(row.signal, step.value)});
        }
    }
    // Also closes a line whose loop stopped at the strip's right side. Its last level then runs on
    // to the end of the record, which is right inside the strip, as the next step starts beyond
    // it.
    finish(Centre(xOf(drawnEndMs)));
    return strip;
}

// The y of a value; y grows downwards, so the highest value gets the smallest. With 10 to 30 in
// view, 20 lies half way. The value must not be below the row's low: the subtraction is unsigned
// and would wrap round.
double TimelineModel::Level(std::size_t index, int y, unsigned value) const {
    const TimelineRow& row = rows[index];
    const RowDrawn& drawn  = drawnRows[index];
    const bool bits        = row.bit >= 0;
    const double top = bits ? y + 3 : y + kTextHeight + 3, bottom = y + row.height - 4;
    if (bits) return Centre(value ? top : bottom);
    // A row with a single value in view has no scale: it runs through the middle, and the division
    // below is not reached with zero.
    if (drawn.high <= drawn.low) return Centre((top + bottom) / 2);
    return Centre(bottom -
                  (bottom - top) * (value - drawn.low) / static_cast<double>(drawn.high - drawn.low));
}

std::vector<TimelineText> TimelineModel::Scales() const {
    std::vector<TimelineText> texts;
    for (std::size_t i = 0; i < rows.size() && i < drawnRows.size(); ++i) {
        const RowDrawn& drawn = drawnRows[i];
        // Only a row with two different values in view has numbers at its scale.
        const int y           = rows[i].y - offset;
        if (rows[i].bit >= 0 || drawn.low >= drawn.high || y + rows[i].height < 0 || y > RowsHeight())
            continue;
        // Level gives the centre of a pixel; the half is taken off again to put the text on that
        // pixel's edge.
        for (const unsigned value : {drawn.high, drawn.low})
            texts.push_back(
                {kLabelWidth - 4.0, Level(i, y, value) - 0.5, 40, TimelineValueText(rows[i].signal, value)});
    }
    return texts;
}

TimelineAxis TimelineModel::Axis() const {
    TimelineAxis axis;
    const std::int64_t step   = TickMs();
    // As many decimals as the step needs: 1000 ms none, 500 one, 20 two, 2 three.
    const int decimals        = step >= 1000 ? 0 : step >= 100 ? 1 : step >= 10 ? 2 : 3;
    const std::int64_t origin = AxisOrigin();
    const double rightMs      = drawnColumn / PxPerMs();
    const auto from           = static_cast<std::int64_t>(std::ceil(rightMs - settings.spanMs)) - origin;
    // Both branches round up to the first tick in view. With a step of 1000, a view from 2300
    // starts at 3000; from -2300 the division drops the fraction towards zero and gives -2000.
    for (std::int64_t tick = (from >= 0 ? (from + step - 1) / step : from / step) * step;
         static_cast<double>(origin + tick) <= rightMs; tick += step) {
        const double x   = X(origin + tick);
        std::string text = SecondsText(tick, decimals);
        // A label that would reach into the names' column is left out, not cut ("2 с" for "-2 с").
        if (x - fonts.axisWidth(text) / 2.0 < kLabelWidth) text.clear();
        axis.ticks.push_back({x, std::move(text)});
    }
    for (const std::int64_t startMs : drawnStarts)
        axis.starts.push_back(static_cast<int>(std::floor(X(startMs))));
    axis.caption = settings.paused ? "пауза" : "время";
    return axis;
}

TimelineCursor TimelineModel::CursorAt(int x) const {
    TimelineCursor cursor;
    std::int64_t at = 0;
    if (!MsAt(x, at)) return cursor;
    cursor.shown    = true;
    cursor.x        = x;
    const int axisY = RowsHeight();
    const auto box  = [&](std::string text, int y, int h) {
        const int w  = TextWidth(text) + 8;
        const int bx = x + 4 + w <= PlotRight() ? x + 4 : x - 4 - w;
        return TimelineBox{static_cast<double>(bx), static_cast<double>(y), static_cast<double>(w),
                           static_cast<double>(h), std::move(text)};
    };
    // The time counts from the same origin as the axis, to the millisecond, and stands below the
    // rows.
    cursor.time = box(SecondsText(at - AxisOrigin(), 3), axisY + 3, kAxisHeight - 5);
    RecordedChange change;
    // Past the end of what is known the cursor keeps its line and its time but has no values.
    if (at > recorder->KnownUntilMs(clock()) || !recorder->At(at, change)) return cursor;
    for (const TimelineRow& row : rows) {
        const int y = row.y - offset;
        if (y + row.height < 0 || y > axisY || !Known(row, change)) continue;
        cursor.values.push_back(
            box(RowText(row, RowValue(row, change)), y + (row.height - kBoxHeight) / 2, kBoxHeight));
    }
    return cursor;
}

std::vector<TimelineRowState> TimelineModel::RowStates() const {
    std::vector<TimelineRowState> states;
    RecordedChange now;
    // A paused view speaks of its right edge, a running one of the latest moment known.
    const std::int64_t at     = settings.paused ? settings.frozenMs : recorder->KnownUntilMs(clock());
    const bool recorded       = recorder->At(at, now);
    const std::int64_t origin = AxisOrigin();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TimelineRow& row = rows[i];
        std::string state      = "нет данных";
        if (recorded && Known(row, now)) {
            state = RowText(row, RowValue(row, now));
            // The first step in view may have begun before it, so a change is told only when a
            // second one follows. Rows out of sight have no steps and tell just their value.
            if (i < drawnRows.size() && drawnRows[i].steps.size() > 1)
                state += ", изменение в " + SecondsText(drawnRows[i].steps.back().ms - origin, 3);
        }
        states.push_back({row.name + ": " + state, state, row.y - offset, row.height});
    }
    return states;
}

// Gives, in the order of the rows, the value at `ms` and the moment since which it has held. When
// nothing is recorded at that moment the list is empty.
std::vector<TimelineValueAt> TimelineModel::ValuesAt(std::int64_t ms) const {
    std::vector<TimelineValueAt> values;
    RecordedChange at;
    if (ms > recorder->KnownUntilMs(clock()) || !recorder->At(ms, at)) return values;
    values.resize(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!Known(rows[r], at)) continue;
        values[r].known = true;
        values[r].text  = RowText(rows[r], RowValue(rows[r], at));
    }
    // Looked for backwards in growing spans: a row that changes often is found in the first, a still
    // one costs a few more.
    const std::int64_t first = recorder->FirstMs();
    std::size_t missing      = rows.size();
    // The spans are 10 s, 40 s, 160 s and so on, cut off at the record's start; reaching that
    // start ends the loop.
    for (std::int64_t span = 10'000;; span *= 4) {
        const std::int64_t from                  = std::max(first, ms - span);
        const std::vector<RecordedChange> inSpan = recorder->Between(from, ms);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (values[r].changedMs >= 0) continue;
            // Goes from the newest change back and compares it with the one before. The first in
            // the span has nothing to be compared with, so it is left for a longer span.
            for (std::size_t i = inSpan.size(); i-- > 1;) {
                const RecordedChange& now    = inSpan[i];
                const RecordedChange& before = inSpan[i - 1];
                if (Known(rows[r], now) != Known(rows[r], before) ||
                    RowValue(rows[r], now) != RowValue(rows[r], before)) {
                    values[r].changedMs = now.timeMs;
                    --missing;
                    break;
                }
            }
        }
        if (from <= first) {
            // The whole record has been searched: a row that did not change in it has held its
            // value since the first entry.
            for (TimelineValueAt& value : values)
                if (value.changedMs < 0 && !inSpan.empty()) value.changedMs = inSpan.front().timeMs;
            return values;
        }
        if (missing == 0) return values;
    }
}

} // namespace quorvel
