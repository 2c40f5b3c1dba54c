// The timeline's model: one row per signal of the board against time, read from a StatusRecorder,
// with everything a painter needs and nothing it paints. Bit rows (port bits, relays, keys, buttons) as
// logic levels, value rows (a port folded, the note, А, В, the step) as stepped lines with the value
// written on its line where it changes, and the row's highest and lowest value beside its name; a time
// axis in seconds since the program's last start (the record's start before any), each start marked.
// Live, its right edge is now; the wheel zooms in time, a drag pans (and freezes the view), a pixel
// column shows the time and every value there, a click on a port's name opens or folds its bits.
//
// Live, each frame moves the picture left by the whole pixel columns the time advanced and draws only
// what that exposed or what the new changes touched: the newest strip, a value that now has room to be
// written, the values held at the left edge, a value row whose scale moved. Anything else (a zoom, a
// pan, a resize, Pause, rows opened or scrolled) draws it whole. Frame() says which; Strip() gives what
// the picture holds over a strip of columns, in one answer of plain numbers and texts.
//
// Coordinates are the view's pixels (the window's logical pixels, the page's CSS pixels), x from the
// view's left edge, y from its top with the rows scrolled by the offset. Main thread only.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/status_recorder.h"
#include "protocol/status_signals.h"

namespace quorvel {

struct TimelineRow {
    Signal signal;
    int bit; // 0..7 for a bit row; -1 for a value row
    std::string name;
    int y = 0, height = 0;
};

struct TimelinePoint {
    double x = 0, y = 0;
};

struct TimelineRect {
    double x = 0, y = 0, width = 0, height = 0;
};

// A text the view writes, its bottom at `bottom`; `x` is its left edge or its right edge as the list
// that holds it says, and it takes no more than `width`.
struct TimelineText {
    double x = 0, bottom = 0, width = 0;
    std::string text;
};

// One row over a strip of the plot.
struct TimelineRowStrip {
    std::size_t row = 0;
    bool bits       = false; // a bit row: its levels filled, its line in the bits' colour
    std::vector<TimelineRect> fills;
    // Stepped lines through the pixels' centres (a gap where the value is not known splits them); a
    // pixel column with many changes is a bar from the lowest to the highest level they reached.
    std::vector<std::vector<TimelinePoint>> lines;
    std::vector<TimelineText> values; // each left-aligned at x, on its line
};

// What a picture drawn whole holds over [fromX, toX) and [top, bottom) of the view: the paper, the
// rules below the rows, a line at each tick of the axis, a line at each start of the program (the
// pixel column it falls in), and the rows.
struct TimelineStrip {
    int fromX = 0, toX = 0, top = 0, bottom = 0;
    bool empty = true;
    std::vector<int> rules; // the y of each row's bottom rule
    std::vector<double> grid;
    std::vector<int> starts;
    std::vector<TimelineRowStrip> rows;
};

// A strip a frame draws: its columns, for every row (-1) or for one.
struct TimelineBand {
    int fromX = 0, toX = 0, row = -1;
};

// What a frame does to the picture of the plot: draws it whole, or moves it left by dx columns and
// draws the bands, in this order.
struct TimelineFrame {
    bool whole = true;
    int dx     = 0;
    std::vector<TimelineBand> bands;
};

struct TimelineTick {
    double x = 0;
    std::string label; // "2 с"; empty where it would reach into the names' column
};

// The axis under the plot: its ticks, a mark under each start (its pixel column), and the word beside
// it ("время", or "пауза" while paused).
struct TimelineAxis {
    std::vector<TimelineTick> ticks;
    std::vector<int> starts;
    std::string caption;
};

struct TimelineBox {
    double x = 0, y = 0, width = 0, height = 0;
    std::string text; // centred in the box
};

// What the pixel column under the pointer shows: the time on the axis and each row's value there.
struct TimelineCursor {
    bool shown = false;
    int x      = 0;
    TimelineBox time;
    std::vector<TimelineBox> values;
};

// A row as a screen reader reads it: "порт_1: 5, изменение в 1.234 с".
struct TimelineRowState {
    std::string name, state;
    int y = 0, height = 0;
};

// A row's value at a time, and the time of its last change at or before it (the record's first time
// where it has not changed since; -1 where the record holds nothing up to then).
struct TimelineValueAt {
    bool known = false;
    std::string text;
    std::int64_t changedMs = -1;
};

// The widths of texts as the painter writes them: a value's (on its line, in the scales, in the
// cursor's boxes) and an axis label's.
struct TimelineFonts {
    std::function<int(const std::string&)> valueWidth;
    std::function<double(const std::string&)> axisWidth;
};

// A check's verdict marked on the picture: a line down the plot at its time and, beside the row the
// check looks at (none: the line alone), a box with what was expected.
struct TimelineMarkSpec {
    std::int64_t atMs = 0; // on the record's clock
    bool hasRow       = false;
    Signal signal     = Signal::Port1;
    int bit           = -1; // a port's line, relay, key or button; -1 for the whole value
    std::string text;       // what was expected, e.g. "порт_1 = вкл"
};

// The mark as the view shows it now: its column (not shown outside the plot) and, where it has a row
// in view, that row's band and the box.
struct TimelineMark {
    bool shown = false;
    int x      = 0;
    bool row   = false;
    int rowY = 0, rowHeight = 0;
    TimelineBox box;
};

// What the view is set to, apart from its size: to draw the same picture elsewhere (the whole picture
// with every row, for a file).
struct TimelineSettings {
    std::array<bool, 7> portOpen{true, false, false, false, false, false, false};
    bool noteShown        = false;
    double spanMs         = 10000;
    bool paused           = false;
    std::int64_t frozenMs = 0;
};

class TimelineModel {
  public:
    static constexpr int kLabelWidth  = 96;
    static constexpr int kAxisHeight  = 24;
    static constexpr int kRightMargin = 10;
    static constexpr int kFrameMs     = 100; // 10 frames a second: smooth enough, and half the cost of 20
    static constexpr int kTextHeight  = 11;  // a value written on its line
    static constexpr double kDefaultSpanMs = 10000;

    TimelineModel(const StatusRecorder& recorder, TimelineFonts fonts);

    // The record it shows: the session's, or a lesson task's run (on the record's own clock, which
    // ReplayRecord puts to end now). Drawn whole next time.
    void ShowRecord(const StatusRecorder& record);
    const StatusRecorder& Record() const { return *recorder; }
    // The mark, and the rows it needs (its port's lines opened, the note's row shown); none clears it.
    void SetMark(std::optional<TimelineMarkSpec> mark);
    bool HasMark() const { return mark.has_value(); }
    TimelineMark Mark() const;
    // Paused with ms in view: a record shorter than the view fills it whole; in a longer one the view
    // starts with the record where the moment is early in it, else stands with the moment a quarter of
    // the span from its right edge, so that what led to it and what followed are both there.
    // endMs: where the record ends (a finished run's last moment; its last state only stands after it).
    void FreezeAt(std::int64_t ms, std::int64_t endMs);
    // The mark's row (its place before the scroll), so a view can bring it into sight; null for none.
    const TimelineRow* MarkRow() const;

    // The view's size, and the columns at its right that a scroll bar takes; the rows scrolled out of
    // view at the top. A change draws nothing by itself: the front end invalidates where it must.
    void SetGeometry(int width, int height, int scrollBarWidth, int offset);
    // The clock the live view follows: the steady clock unless a test sets its own.
    void SetClock(std::function<std::int64_t()> now) { clock = std::move(now); }
    std::int64_t Now() const { return clock(); }
    const std::function<std::int64_t()>& Clock() const { return clock; }

    const std::vector<TimelineRow>& Rows() const { return rows; }
    int ContentHeight() const { return contentHeight; }
    bool PortOpen(int port) const { return settings.portOpen[static_cast<std::size_t>(port - 1)]; }
    // Each false when it was so already; else the rows are built again.
    bool SetPortOpen(int port, bool open);
    bool SetNoteShown(bool shown);
    // The port whose name is at (x, y) of the view, whose bits a click there opens or folds; 0: none.
    int PortAt(int x, int y) const;
    // A port's name as written beside its row, with its fold mark ("▾ порт_1").
    std::string NameOf(const TimelineRow& row) const;

    const TimelineSettings& Settings() const { return settings; }
    void TakeSettings(const TimelineSettings& from); // the rows and the time as another view has them

    // Pause freezes the picture where it stands; recording goes on. False when it was so already.
    bool SetPaused(bool paused);
    bool Paused() const { return settings.paused; }
    double SpanMs() const { return settings.spanMs; }
    // The wheel's notches at x: paused, the time under x stays where it is.
    void Zoom(double notches, double x);
    // A drag from the right edge's time fromMs, moved by `moved` columns (paused).
    void PanFrom(std::int64_t fromMs, int moved);

    // The picture must be drawn whole at the next frame.
    void Invalidate() { valid = false; }
    bool Valid() const { return valid; }

    int PlotLeft() const { return kLabelWidth; }
    int PlotRight() const; // the plot's last column
    int PlotWidth() const { return PlotRight() - kLabelWidth + 1; }
    int PictureWidth() const { return PlotWidth() + 1; } // the plot's picture, one column more
    int RowsHeight() const { return height - kAxisHeight; }
    double PxPerMs() const { return PlotWidth() / settings.spanMs; }
    double X(std::int64_t ms) const; // for the right edge last drawn
    // The right edge now: live, the clock's column; paused, where it was frozen.
    double LiveColumn() const;
    double ShownColumn() const;
    double DrawnColumn() const { return drawnColumn; } // the right edge as last drawn
    std::int64_t RightMs() const;                      // the time at the plot's right edge, as last drawn
    std::int64_t AxisOrigin() const;                   // the time the axis shows as 0 s
    // The time under column x of the plot; false outside it.
    bool MsAt(int x, std::int64_t& ms) const;

    // Whether a live frame at `column` has anything new to draw.
    bool HasNews(double column) const;
    // Brings the model to the right edge at `column` and says how the picture follows. pictureKept:
    // the painter still holds the picture it drew last, of the same size, at a whole number of device
    // pixels per pixel (else it is drawn whole).
    TimelineFrame Frame(double column, bool pictureKept);
    // The last frame changed a value row's scale: the names' column must be drawn again.
    bool ScalesMoved() const { return scalesMoved; }

    TimelineStrip Strip(int fromX, int toX, int only = -1) const;
    // Each value row's highest and lowest value in view, right-aligned at x by its name.
    std::vector<TimelineText> Scales() const;
    TimelineAxis Axis() const;
    TimelineCursor CursorAt(int x) const;
    // Every row's value now (or where the view is paused) and its last change in view.
    std::vector<TimelineRowState> RowStates() const;
    // Every row's value at ms and its last change then, for a table of the values beside the
    // picture; empty where the record does not reach ms.
    std::vector<TimelineValueAt> ValuesAt(std::int64_t ms) const;

  private:
    // One level of a row: from its time until the next step's.
    struct Step {
        std::int64_t ms;
        unsigned value;
        bool known;
    };
    // A row as the picture shows it, to tell what a frame must draw again.
    struct RowDrawn {
        std::vector<Step> steps;           // those in view
        unsigned low = UINT_MAX, high = 0; // the known values' range (the scale of a value row)
        std::int64_t namedMs = -1;         // the newest step whose value is written
        int heldWidth        = 0;          // the room a value held at the left edge takes
    };

    void BuildRows();
    std::int64_t TickMs() const; // the time between two ticks of the axis
    RowDrawn Measure(std::size_t index) const;
    bool Named(const TimelineRow& row, const std::vector<Step>& steps, std::size_t i) const;
    int TextWidth(const std::string& text) const;
    bool Shown(std::size_t index, int only) const;
    TimelineRowStrip RowStrip(std::size_t index, int y, int fromX, int toX) const;
    double Level(std::size_t index, int y, unsigned value) const; // where a row draws a value

    const StatusRecorder* recorder;
    TimelineFonts fonts;
    std::optional<TimelineMarkSpec> mark;
    std::function<std::int64_t()> clock;
    TimelineSettings settings;
    std::vector<TimelineRow> rows;
    int contentHeight = 0;
    int width = 0, height = 0, scrollBarWidth = 0, offset = 0;
    mutable std::unordered_map<std::string, int> textWidths;

    // What the picture was drawn from.
    bool valid                  = false;
    double drawnColumn          = 0;  // the right edge, in columns since the clock's zero
    std::int64_t drawnEndMs     = 0;  // the record is drawn up to here
    std::int64_t drawnNewest    = -1; // the newest change drawn
    std::int64_t drawnOrigin    = -1;
    std::uint64_t drawnRevision = 0;
    std::vector<RecordedChange> changes; // those that shape the view
    std::vector<RowDrawn> drawnRows;
    std::vector<std::int64_t> drawnStarts; // the program's starts in view
    bool scalesMoved = false;
};

// A signal's value as the timeline writes it: a number, or the note's name ("—" for silence).
std::string TimelineValueText(Signal signal, unsigned value);
// A time on the axis, in seconds: "1.5 с".
std::string SecondsText(std::int64_t ms, int decimals);
// The window's line above the picture: where the record comes from, and how much it holds.
std::string TimelineInfoText(bool exactFeed, std::size_t changes, std::int64_t minutes);

} // namespace quorvel
