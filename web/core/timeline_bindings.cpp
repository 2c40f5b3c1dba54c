// The timeline's model for the page (src/view/timeline_model.h), over the session's record: the page's
// canvas paints what it returns, as the window's view paints it with Qt. Plain numbers cross as typed
// arrays (a strip drawn whole holds thousands of points), the rest as small objects.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "session_record.h"
#include "view/task_mark.h"
#include "view/timeline_model.h"
#include "web_task.h"

namespace quorvel::web {
namespace {

using emscripten::val;

// The view points straight into the module's memory, and the Float64Array constructor copies the
// numbers out of it. The page therefore keeps its own array, and the caller may change or drop the
// vector as soon as this returns.
val Doubles(const std::vector<double>& numbers) {
    return val::global("Float64Array").new_(emscripten::typed_memory_view(numbers.size(), numbers.data()));
}

// A plain JS array, with each element widened to double so that 64-bit integers arrive as ordinary
// numbers and not as BigInt. Integers stay exact up to 2^53.
template <typename T> val NumberArray(const std::vector<T>& numbers) {
    val array = val::array();
    for (const T n : numbers) array.call<void>("push", static_cast<double>(n));
    return array;
}

val Text(const TimelineText& t) {
    val text = val::object();
    text.set("x", t.x);
    text.set("bottom", t.bottom);
    text.set("width", t.width);
    text.set("text", t.text);
    return text;
}

val Texts(const std::vector<TimelineText>& texts) {
    val array = val::array();
    for (const TimelineText& t : texts) array.call<void>("push", Text(t));
    return array;
}

val Box(const TimelineBox& b) {
    val box = val::object();
    box.set("x", b.x);
    box.set("y", b.y);
    box.set("width", b.width);
    box.set("height", b.height);
    box.set("text", b.text);
    return box;
}

// Shapes are flattened to spare an object for each. Fills take four numbers a rectangle (x, y,
// width, height), so rectangle i starts at 4 * i and three rectangles make 12 numbers. Each line
// is an array of its own with two numbers a point: (1, 5) and (4, 5) arrive as 1, 5, 4, 5. The
// page must read them with the same strides.
val RowStripOf(const TimelineRowStrip& r) {
    std::vector<double> fills;
    fills.reserve(r.fills.size() * 4);
    for (const TimelineRect& f : r.fills) fills.insert(fills.end(), {f.x, f.y, f.width, f.height});
    val lines = val::array();
    std::vector<double> points;
    for (const std::vector<TimelinePoint>& line : r.lines) {
        // One buffer serves all the lines of the row. Doubles has already copied the previous line
        // out, so clearing it here does not touch what was pushed.
        points.clear();
        for (const TimelinePoint& p : line) points.insert(points.end(), {p.x, p.y});
        lines.call<void>("push", Doubles(points));
    }
    val row = val::object();
    row.set("row", static_cast<int>(r.row));
    row.set("bits", r.bits);
    row.set("fills", Doubles(fills));
    row.set("lines", lines);
    row.set("values", Texts(r.values));
    return row;
}

// The view's texts are measured by the page's canvas: its fonts are not the core's to know.
TimelineFonts FontsOf(val valueWidth, val axisWidth) {
    // The lambdas hold the page's functions by value, so these live as long as the fonts do. Each
    // measurement is a synchronous call into the page, which must return a number: value widths
    // are taken as int, axis widths keep their fraction.
    return {[valueWidth](const std::string& text) { return valueWidth(text).as<int>(); },
            [axisWidth](const std::string& text) { return axisWidth(text).as<double>(); }};
}

// Wraps one TimelineModel for the page and adds to it the choice of record (the session's or the
// replayed task run) and a copy of the last mark asked for. Times cross as double in both
// directions and are cut to whole milliseconds on the way in.
class PageTimeline {
  public:
    // Starts on the session's record, so the session must have been started before the page
    // constructs a Timeline.
    PageTimeline(val valueWidth, val axisWidth)
        : model(SessionRecord(), FontsOf(std::move(valueWidth), std::move(axisWidth))) {}

    void SetGeometry(int width, int height, int offset) { model.SetGeometry(width, height, 0, offset); }

    val Rows() const {
        val rows = val::array();
        for (const TimelineRow& r : model.Rows()) {
            val row = val::object();
            row.set("name", r.name);
            row.set("label", model.NameOf(r));
            // Bit 0 counts as a bit, hence the comparison with zero; only a negative number marks
            // a row that is not a single bit.
            row.set("bits", r.bit >= 0);
            row.set("y", r.y);
            row.set("height", r.height);
            rows.call<void>("push", row);
        }
        return rows;
    }
    int ContentHeight() const { return model.ContentHeight(); }
    bool PortOpen(int port) const { return model.PortOpen(port); }
    bool SetPortOpen(int port, bool open) { return model.SetPortOpen(port, open); }
    bool SetNoteShown(bool shown) { return model.SetNoteShown(shown); }
    int PortAt(int x, int y) const { return model.PortAt(x, y); }

    bool SetPaused(bool paused) { return model.SetPaused(paused); }
    bool Paused() const { return model.Paused(); }
    void Zoom(double notches, double x) { model.Zoom(notches, x); }
    void PanFrom(double fromMs, int moved) { model.PanFrom(static_cast<std::int64_t>(fromMs), moved); }
    void Invalidate() { model.Invalidate(); }
    bool Valid() const { return model.Valid(); }

    int PlotRight() const { return model.PlotRight(); }
    int PlotWidth() const { return model.PlotWidth(); }
    int PictureWidth() const { return model.PictureWidth(); }
    int RowsHeight() const { return model.RowsHeight(); }
    double LiveColumn() const { return model.LiveColumn(); }
    double ShownColumn() const { return model.ShownColumn(); }
    double DrawnColumn() const { return model.DrawnColumn(); }
    double RightMs() const { return static_cast<double>(model.RightMs()); }
    double AxisOrigin() const { return static_cast<double>(model.AxisOrigin()); }
    // The time under column x of the plot; undefined outside it.
    val MsAt(int x) const {
        // The model reports through its return value whether x has a time. This 0 does not reach
        // the page when it has none, so the page can tell time 0 from no time.
        std::int64_t ms = 0;
        return model.MsAt(x, ms) ? val(static_cast<double>(ms)) : val::undefined();
    }

    bool HasNews(double column) const { return model.HasNews(column); }
    val Frame(double column, bool pictureKept) {
        const TimelineFrame f = model.Frame(column, pictureKept);
        // Here const covers only the handle; the JS array behind it still grows with each push.
        val bands             = val::array();
        for (const TimelineBand& b : f.bands) {
            val band = val::object();
            band.set("fromX", b.fromX);
            band.set("toX", b.toX);
            band.set("row", b.row);
            bands.call<void>("push", band);
        }
        val frame = val::object();
        frame.set("whole", f.whole);
        frame.set("dx", f.dx);
        frame.set("bands", bands);
        return frame;
    }
    bool ScalesMoved() const { return model.ScalesMoved(); }

    val Strip(int fromX, int toX, int only) const {
        const TimelineStrip s = model.Strip(fromX, toX, only);
        val strip             = val::object();
        strip.set("fromX", s.fromX);
        strip.set("toX", s.toX);
        strip.set("top", s.top);
        strip.set("bottom", s.bottom);
        strip.set("empty", s.empty);
        strip.set("rules", NumberArray(s.rules));
        strip.set("grid", NumberArray(s.grid));
        strip.set("starts", NumberArray(s.starts));
        val rows = val::array();
        for (const TimelineRowStrip& r : s.rows) rows.call<void>("push", RowStripOf(r));
        strip.set("rows", rows);
        return strip;
    }
    val Scales() const { return Texts(model.Scales()); }
    val Axis() const {
        const TimelineAxis a = model.Axis();
        val ticks            = val::array();
        for (const TimelineTick& t : a.ticks) {
            val tick = val::object();
            tick.set("x", t.x);
            tick.set("label", t.label);
            ticks.call<void>("push", tick);
        }
        val axis = val::object();
        axis.set("ticks", ticks);
        axis.set("starts", NumberArray(a.starts));
        axis.set("caption", a.caption);
        return axis;
    }
    // All fields are filled in whether or not the cursor is to be shown, so the page must test
    // shown before it uses the rest.
    val CursorAt(int x) const {
        const TimelineCursor c = model.CursorAt(x);
        val cursor             = val::object();
        cursor.set("shown", c.shown);
        cursor.set("x", c.x);
        cursor.set("time", Box(c.time));
        val values = val::array();
        for (const TimelineBox& b : c.values) values.call<void>("push", Box(b));
        cursor.set("values", values);
        return cursor;
    }
    // [{name, text (undefined where not known), changedMs (undefined where none)}]; empty where the
    // record does not reach ms.
    val ValuesAt(double ms) const {
        // Entries keep the model's order, and position is what ties each one to its value. A
        // fraction in ms is dropped: 1500.7 asks about 1500.
        const std::vector<TimelineValueAt> at = model.ValuesAt(static_cast<std::int64_t>(ms));
        val values                            = val::array();
        for (std::size_t i = 0; i < at.size(); ++i) {
            val value = val::object();
            value.set("text", at[i].known ? val(at[i].text) : val::undefined());
            // A negative changedMs stands for no change. Zero is a real moment and is passed on as
            // such.
            value.set("changedMs",
                      at[i].changedMs >= 0 ? val(static_cast<double>(at[i].changedMs)) : val::undefined());
            values.call<void>("push", value);
        }
        return values;
    }

    // A lesson task's run in place of the session's record, paused at the moment check `index` of its
    // last verdict was judged, marked with what was expected: {shown, rowTop, rowHeight} (the row the
    // check looks at, in the rows' coordinates, for the page to scroll it into view; rowTop -1: none).
    // shown false: the check has no moment (never judged), and the view is as it was.
    val ShowTaskRun(const WebTask& task, int index) {
        // Starts as a refusal, so each early return below hands back shown false. The model is not
        // switched until every test has passed.
        val shown = val::object();
        shown.set("shown", false);
        const std::optional<TaskVerdict>& verdict = task.Verdict();
        // The verdict is tested first because the later conditions read through it. With three
        // checks, indexes 0 to 2 go on, while -1 and 3 are refused.
        if (!verdict || index < 0 || static_cast<std::size_t>(index) >= verdict->checks.size()) return shown;
        // The first call for a run places its end at the model's present time; later calls for the
        // same run return the origin kept then. With Now at 90000 and endMs 2000 the origin is
        // 88000, and it is still 88000 when another check is picked at 95000. The replay fills one
        // record shared by all timelines, so replaying a different run changes what each of them
        // shows if it is on that record.
        const std::int64_t origin = ReplayTaskRun(task, model.Now());
        std::optional<TimelineMarkSpec> wanted =
            CheckMark(task.Lesson(), verdict->checks[static_cast<std::size_t>(index)], origin);
        if (!wanted) return shown;
        // The record is switched before the mark is set, as in ShowSession and Whole, and the view
        // is frozen after both. MarkRow is asked last, once the model has its new record and mark.
        model.ShowRecord(TaskRunRecord());
        model.SetMark(wanted);
        // The second argument is the run's end on the timeline's clock: origin 88000 plus endMs
        // 2000 gives 90000.
        model.FreezeAt(wanted->atMs, origin + verdict->endMs);
        markSpec = wanted;
        shown.set("shown", true);
        const TimelineRow* row = model.MarkRow();
        // A mark need not have a row; -1 tells the page there is nothing to scroll to, since 0 is
        // a possible top.
        shown.set("rowTop", row ? row->y : -1);
        shown.set("rowHeight", row ? row->height : 0);
        return shown;
    }
    // The session's record again, unmarked and live.
    void ShowSession() {
        // Undoes ShowTaskRun. The model's mark and markSpec are cleared together, or a later Whole
        // would bring the old mark back. Unpausing releases the moment that FreezeAt held.
        model.ShowRecord(SessionRecord());
        model.SetMark(std::nullopt);
        markSpec.reset();
        model.SetPaused(false);
    }
    // Compares addresses, not contents: the task run's record is a single static object, so
    // identity is enough.
    bool ShowingTaskRun() const { return &model.Record() == &TaskRunRecord(); }
    // The mark as the picture last drawn shows it: {shown, x, row, rowY, rowHeight, box}.
    val Mark() const {
        const TimelineMark m = model.Mark();
        val mark             = val::object();
        mark.set("shown", m.shown);
        mark.set("x", m.x);
        mark.set("row", m.row);
        mark.set("rowY", m.rowY);
        mark.set("rowHeight", m.rowHeight);
        mark.set("box", Box(m.box));
        return mark;
    }

    // The same picture with every open row, for a file: this view's record, mark, rows, span and
    // time, its right edge held where it stands now.
    PageTimeline* Whole(val valueWidth, val axisWidth) const {
        // The page owns the returned object and must call delete() on it when the picture is done.
        // It gets its own measuring functions, so its texts can be measured on a different canvas
        // from this view's.
        auto* whole               = new PageTimeline(std::move(valueWidth), std::move(axisWidth));
        TimelineSettings settings = model.Settings();
        // Read once, because a live view's right edge moves on. The same value goes into the
        // settings and the clock below, so both agree.
        const std::int64_t right  = model.RightMs();
        settings.frozenMs         = right;
        // Replaces the session's record that the constructor chose, so a view on a task run gives
        // a picture of that run. The record is shared with this view, not duplicated.
        whole->model.ShowRecord(model.Record());
        whole->model.TakeSettings(settings);
        whole->model.SetMark(markSpec);
        whole->markSpec = markSpec;
        // An unpaused copy would follow the time while the page is still drawing it, so its clock
        // is fixed: with the edge at 42000 it keeps answering 42000. The lambda holds the number
        // by value and does not depend on this view. A paused copy is held by frozenMs instead.
        if (!settings.paused) whole->model.SetClock([right] { return right; });
        return whole;
    }

  private:
    TimelineModel model;
    std::optional<TimelineMarkSpec> markSpec; // what SetMark was given last, for a whole picture
};

// The page takes these sizes from the model's own constants, so its drawing and the model's
// coordinates cannot drift apart.
val Layout() {
    val layout = val::object();
    layout.set("labelWidth", TimelineModel::kLabelWidth);
    layout.set("axisHeight", TimelineModel::kAxisHeight);
    layout.set("frameMs", TimelineModel::kFrameMs);
    layout.set("textHeight", TimelineModel::kTextHeight);
    return layout;
}

// The fraction of a millisecond is cut before formatting, not rounded: 1234.9 is formatted as
// 1234.
std::string Seconds(double ms, int decimals) {
    return SecondsText(static_cast<std::int64_t>(ms), decimals);
}

// Both counts come as JS numbers and must not be negative or NaN, as the casts have no meaning for
// changes then. Minutes are cut to whole ones: 2.9 counts as 2.
std::string Info(bool exactFeed, double changes, double minutes) {
    return TimelineInfoText(exactFeed, static_cast<std::size_t>(changes), static_cast<std::int64_t>(minutes));
}

} // namespace

// The quoted names are what the page calls, so renaming a C++ method leaves the page working,
// while changing a string breaks it. showTaskRun takes a WebTask, which the task bindings register
// as LessonTask; that block must be in the same module or the call fails. Embind refuses raw
// pointers unless told otherwise, which is why whole alone carries allow_raw_pointers.
EMSCRIPTEN_BINDINGS(quorvel_timeline) {
    using emscripten::allow_raw_pointers;
    emscripten::class_<PageTimeline>("Timeline")
        .constructor<val, val>()
        .function("setGeometry", &PageTimeline::SetGeometry)
        .function("rows", &PageTimeline::Rows)
        .function("contentHeight", &PageTimeline::ContentHeight)
        .function("portOpen", &PageTimeline::PortOpen)
        .function("setPortOpen", &PageTimeline::SetPortOpen)
        .function("setNoteShown", &PageTimeline::SetNoteShown)
        .function("portAt", &PageTimeline::PortAt)
        .function("setPaused", &PageTimeline::SetPaused)
        .function("paused", &PageTimeline::Paused)
        .function("zoom", &PageTimeline::Zoom)
        .function("panFrom", &PageTimeline::PanFrom)
        .function("invalidate", &PageTimeline::Invalidate)
        .function("valid", &PageTimeline::Valid)
        .function("plotRight", &PageTimeline::PlotRight)
        .function("plotWidth", &PageTimeline::PlotWidth)
        .function("pictureWidth", &PageTimeline::PictureWidth)
        .function("rowsHeight", &PageTimeline::RowsHeight)
        .function("liveColumn", &PageTimeline::LiveColumn)
        .function("shownColumn", &PageTimeline::ShownColumn)
        .function("drawnColumn", &PageTimeline::DrawnColumn)
        .function("rightMs", &PageTimeline::RightMs)
        .function("axisOrigin", &PageTimeline::AxisOrigin)
        .function("msAt", &PageTimeline::MsAt)
        .function("hasNews", &PageTimeline::HasNews)
        .function("frame", &PageTimeline::Frame)
        .function("scalesMoved", &PageTimeline::ScalesMoved)
        .function("strip", &PageTimeline::Strip)
        .function("scales", &PageTimeline::Scales)
        .function("axis", &PageTimeline::Axis)
        .function("cursorAt", &PageTimeline::CursorAt)
        .function("valuesAt", &PageTimeline::ValuesAt)
        .function("showTaskRun", &PageTimeline::ShowTaskRun)
        .function("showSession", &PageTimeline::ShowSession)
        .function("showingTaskRun", &PageTimeline::ShowingTaskRun)
        .function("mark", &PageTimeline::Mark)
        .function("whole", &PageTimeline::Whole, allow_raw_pointers());
    emscripten::function("timelineLayout", &Layout);
    emscripten::function("secondsText", &Seconds);
    emscripten::function("timelineInfoText", &Info);
}

} // namespace quorvel::web
