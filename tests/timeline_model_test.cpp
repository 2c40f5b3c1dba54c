// The timeline's model without any painter: its rows, its axis counted from the program's last start,
// what a pixel column shows, where values are written, and what each frame draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/status_recorder.h"
#include "task/task_reader.h"
#include "view/task_mark.h"
#include "view/timeline_model.h"

namespace quorvel::test {
namespace {

// Six pixels a character, as a plain monospaced font would give.
int Characters(const std::string& text) {
    int n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TimelineFonts MonospacedFonts() {
    return {[](const std::string& text) { return 6 * Characters(text); },
            [](const std::string& text) { return 6.0 * Characters(text); }};
}

BoardStatus Block(std::uint8_t port1, std::uint8_t runState, std::uint8_t a = 0) {
    BoardStatus status;
    status.bytes[BoardStatus::kPort1]    = port1;
    status.bytes[BoardStatus::kRunState] = runState;
    status.bytes[BoardStatus::kVarA]     = a;
    return status;
}

// A model 1000 columns wide over 10 s: a column is 10 ms.
struct Fixture {
    StatusRecorder recorder;
    std::int64_t now = 1'000'000;
    TimelineModel model{recorder, MonospacedFonts()};
    Fixture() {
        model.SetClock([this] { return now; });
        model.SetGeometry(1105, 800, 0, 0);
    }
    TimelineFrame Frame() { return model.Frame(model.LiveColumn(), true); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const TimelineRow& row : model.Rows()) names.push_back(row.name);
        return names;
    }
};

TEST(TimelineModel, RowsOpenAndFoldAPortsBits) {
    Fixture f;
    ASSERT_EQ(f.model.PlotWidth(), 1000);
    std::vector<std::string> names = {"порт_1"};
    for (int bit = 1; bit <= 8; ++bit) names.push_back("  порт_1." + std::to_string(bit));
    for (const char* name : {"порт_2", "порт_3", "порт_4", "порт_5", "порт_6", "порт_7", "реле_1", "реле_2",
                             "реле_3", "реле_4", "ключ_1", "ключ_2", "ключ_3", "ключ_4", "ключ_5", "ключ_6",
                             "кн_1", "кн_2", "кн_3", "кн_4", "А", "В", "шаг"})
        names.push_back(name);
    EXPECT_EQ(f.Names(), names);
    // Value rows 30 px, bit rows 17, 4 above and below.
    EXPECT_EQ(f.model.ContentHeight(), 10 * 30 + 22 * 17 + 2 * 4);
    EXPECT_EQ(f.model.NameOf(f.model.Rows()[0]), "▾ порт_1");
    EXPECT_EQ(f.model.NameOf(f.model.Rows()[9]), "▸ порт_2");
    EXPECT_EQ(f.model.NameOf(f.model.Rows()[1]), "  порт_1.1");

    EXPECT_TRUE(f.model.SetPortOpen(1, false));
    EXPECT_FALSE(f.model.SetPortOpen(1, false)) << "so already";
    EXPECT_TRUE(f.model.SetPortOpen(7, true));
    EXPECT_TRUE(f.model.SetNoteShown(true));
    names = {"порт_1", "порт_2", "порт_3", "порт_4", "порт_5", "порт_6", "порт_7"};
    for (int bit = 1; bit <= 8; ++bit) names.push_back("  порт_7." + std::to_string(bit));
    for (const char* name : {"реле_1", "реле_2", "реле_3", "реле_4", "ключ_1", "ключ_2", "ключ_3", "ключ_4",
                             "ключ_5", "ключ_6", "кн_1", "кн_2", "кн_3", "кн_4", "звук", "А", "В", "шаг"})
        names.push_back(name);
    EXPECT_EQ(f.Names(), names);

    // A click on a port's name, scrolled or not, names its port; anywhere else none.
    const TimelineRow& port7 = f.model.Rows()[6];
    const struct {
        int x, y, offset, port;
    } clicks[] = {
        {10, port7.y + 1, 0, 7},    {10, port7.y + port7.height - 1, 0, 7}, {10, port7.y + port7.height, 0, 0},
        {10, port7.y - 50, 50, 7},  {10, 4, 0, 1},                          {96, 4, 0, 0},
        {10, f.model.Rows()[7].y, 0, 0},
    };
    for (const auto& c : clicks) {
        f.model.SetGeometry(1105, 800, 0, c.offset);
        EXPECT_EQ(f.model.PortAt(c.x, c.y), c.port) << c.x << "," << c.y << " scrolled " << c.offset;
    }
}

// The axis shows seconds since the program's last start (the record's start before any); a label
// that would reach into the names' column is left out.
TEST(TimelineModel, TheAxisCountsFromTheLastStart) {
    Fixture f;
    f.recorder.RecordPolled(f.now - 9000, Block(0, BoardStatus::kAtInitialState));
    f.model.Frame(f.model.LiveColumn(), false);
    EXPECT_EQ(f.model.AxisOrigin(), f.now - 9000);
    f.recorder.RecordPolled(f.now - 7000, Block(1, BoardStatus::kRunning));
    f.recorder.RecordPolled(f.now - 4000, Block(1, BoardStatus::kStopped));
    f.recorder.RecordPolled(f.now - 2500, Block(1, BoardStatus::kRunning));
    f.now += 500;
    f.Frame();
    EXPECT_EQ(f.model.AxisOrigin(), f.now - 3000);
    const TimelineAxis axis = f.model.Axis();
    std::vector<std::string> labels;
    for (const TimelineTick& tick : axis.ticks) labels.push_back(tick.label);
    // A tick a second (70 px at least, 100 px here), from -7 s to 3 s; "-7 с" would stand over the names.
    EXPECT_EQ(labels, (std::vector<std::string>{"", "-6 с", "-5 с", "-4 с", "-3 с", "-2 с", "-1 с", "0 с", "1 с",
                                                "2 с", "3 с"}));
    EXPECT_DOUBLE_EQ(axis.ticks[7].x, f.model.PlotRight() + 1 - 300);
    // Both starts in view are marked, in the pixel columns they fall in.
    EXPECT_EQ(axis.starts, (std::vector<int>{f.model.PlotRight() + 1 - 750, f.model.PlotRight() + 1 - 300}));
    EXPECT_EQ(axis.caption, "время");
    f.model.SetPaused(true);
    EXPECT_EQ(f.model.Axis().caption, "пауза");
}

// What a pixel column shows: the time there and each row's value, while the record reaches it.
TEST(TimelineModel, APixelColumnShowsTheTimeAndEveryValue) {
    Fixture f;
    f.recorder.RecordPolled(f.now - 6000, Block(0x05, BoardStatus::kRunning, 7));
    f.recorder.RecordPolled(f.now - 3000, Block(0x04, BoardStatus::kRunning, 200));
    f.recorder.RecordPolled(f.now, Block(0x04, BoardStatus::kRunning, 200)); // known up to now
    f.Frame();
    const int right = f.model.PlotRight();
    const struct {
        const char* what;
        int x;
        bool shown;
        const char* time;
        std::vector<std::string> port1; // порт_1 and its first bits
        std::string a;
    } rows[] = {
        {"before the change", right + 1 - 400, true, "2.000 с", {"5", "1", "0", "1"}, "7"},
        {"after it", right + 1 - 200, true, "4.000 с", {"4", "0", "0", "1"}, "200"},
        {"before the record", right + 1 - 900, true, "-3.000 с", {}, ""},
        {"on the names", 50, false, "", {}, ""},
        {"right of the plot", right + 1, false, "", {}, ""},
    };
    for (const auto& row : rows) {
        const TimelineCursor cursor = f.model.CursorAt(row.x);
        ASSERT_EQ(cursor.shown, row.shown) << row.what;
        if (!row.shown) continue;
        EXPECT_EQ(cursor.time.text, row.time) << row.what;
        if (row.port1.empty()) {
            EXPECT_TRUE(cursor.values.empty()) << row.what;
            continue;
        }
        ASSERT_EQ(cursor.values.size(), f.model.Rows().size()) << row.what;
        for (std::size_t i = 0; i < row.port1.size(); ++i) EXPECT_EQ(cursor.values[i].text, row.port1[i]) << row.what;
        EXPECT_EQ(cursor.values[f.model.Rows().size() - 3].text, row.a) << row.what;
        // Each box right of the cursor, on its row.
        EXPECT_EQ(cursor.values[0].x, row.x + 4) << row.what;
        EXPECT_EQ(cursor.values[0].y, 4 + (30 - 14) / 2) << row.what;
    }
    // Near the right edge a box stands left of the cursor.
    const TimelineCursor edge = f.model.CursorAt(right - 2);
    ASSERT_FALSE(edge.values.empty());
    EXPECT_EQ(edge.values[0].x, right - 2 - 4 - edge.values[0].width);
    // The values in words, with each row's last change in view.
    const std::vector<TimelineRowState> states = f.model.RowStates();
    EXPECT_EQ(states[0].name, "порт_1: 4, изменение в 3.000 с");
    EXPECT_EQ(states[1].name, "  порт_1.1: 0, изменение в 3.000 с");
    EXPECT_EQ(states[3].name, "  порт_1.3: 1");
    EXPECT_EQ(states.back().name, "шаг: 0");
}

// The table beside the picture: every row's value at a time and its last change then, looked for
// back beyond the view (a row still for a minute keeps the record's first time).
TEST(TimelineModel, ValuesAtATimeWithEachRowsLastChange) {
    Fixture f;
    const std::int64_t first = f.now - 120'000;
    f.recorder.RecordPolled(first, Block(0x05, BoardStatus::kRunning, 7));
    f.recorder.RecordPolled(f.now - 30'000, Block(0x04, BoardStatus::kRunning, 7));
    f.recorder.RecordPolled(f.now - 2'000, Block(0x04, BoardStatus::kRunning, 9));
    f.recorder.RecordPolled(f.now, Block(0x04, BoardStatus::kRunning, 9));
    const std::size_t a = f.model.Rows().size() - 3;
    const struct {
        const char* what;
        std::int64_t ms;
        std::string port1, bit1, a;
        std::int64_t port1Changed, bit1Changed, aChanged, stepChanged;
    } rows[] = {
        {"now", f.now, "4", "0", "9", f.now - 30'000, f.now - 30'000, f.now - 2'000, first},
        {"between the changes", f.now - 10'000, "4", "0", "7", f.now - 30'000, f.now - 30'000, first, first},
        {"at the first", first, "5", "1", "7", first, first, first, first},
    };
    for (const auto& row : rows) {
        const std::vector<TimelineValueAt> values = f.model.ValuesAt(row.ms);
        ASSERT_EQ(values.size(), f.model.Rows().size()) << row.what;
        EXPECT_EQ(values[0].text, row.port1) << row.what;
        EXPECT_EQ(values[1].text, row.bit1) << row.what;
        EXPECT_EQ(values[a].text, row.a) << row.what;
        EXPECT_EQ(values[0].changedMs, row.port1Changed) << row.what;
        EXPECT_EQ(values[1].changedMs, row.bit1Changed) << row.what;
        EXPECT_EQ(values[a].changedMs, row.aChanged) << row.what;
        EXPECT_EQ(values.back().changedMs, row.stepChanged) << row.what;
    }
    // Before the record, and past what is known: nothing.
    EXPECT_TRUE(f.model.ValuesAt(first - 1).empty());
    EXPECT_TRUE(f.model.ValuesAt(f.now + 1).empty());
}

// A value is written on its line where its step has room for it, and held at the left edge while its
// step began before the view; the scale beside the name gives the highest and lowest value in view.
TEST(TimelineModel, ValuesWhereTheyHaveRoom) {
    Fixture f;
    f.model.SetPortOpen(1, false);
    f.recorder.RecordPolled(f.now - 12000, Block(3, BoardStatus::kRunning));    // before the view
    f.recorder.RecordPolled(f.now - 5000, Block(200, BoardStatus::kRunning));   // 4.99 s
    f.recorder.RecordPolled(f.now - 10, Block(17, BoardStatus::kRunning));      // 9 ms: no room
    f.Frame();
    const TimelineStrip strip = f.model.Strip(TimelineModel::kLabelWidth, f.model.PlotRight() + 2);
    ASSERT_FALSE(strip.empty);
    ASSERT_EQ(strip.rows[0].row, 0u);
    std::vector<std::string> written;
    for (const TimelineText& value : strip.rows[0].values) written.push_back(value.text);
    EXPECT_EQ(written, (std::vector<std::string>{"3", "200"}));
    EXPECT_EQ(strip.rows[0].values[0].x, TimelineModel::kLabelWidth + 3) << "held at the left edge";
    // 200 is the highest value: written high in the row, 3 the lowest, low.
    EXPECT_LT(strip.rows[0].values[1].bottom, strip.rows[0].values[0].bottom);
    std::vector<std::string> scales;
    for (const TimelineText& scale : f.model.Scales())
        if (scale.bottom < 30 + 4) scales.push_back(scale.text);
    EXPECT_EQ(scales, (std::vector<std::string>{"200", "3"}));
    // One stepped line: three levels, the last reaching to where the record is known.
    ASSERT_EQ(strip.rows[0].lines.size(), 1u);
    EXPECT_DOUBLE_EQ(strip.rows[0].lines[0].back().x, f.model.PlotRight() + 0.5);
}

// Live, a frame moves the picture by the columns the time advanced and draws the strip it exposed;
// anything that changes the whole picture draws it whole.
TEST(TimelineModel, EachFrameDrawsOnlyWhatChanged) {
    Fixture f;
    f.recorder.RecordPolled(f.now - 3000, Block(1, BoardStatus::kRunning));
    f.recorder.RecordPolled(f.now, Block(1, BoardStatus::kRunning)); // known up to now
    EXPECT_TRUE(f.Frame().whole) << "the first";
    EXPECT_FALSE(f.model.HasNews(f.model.LiveColumn())) << "nothing since";
    f.now += 100;
    f.recorder.RecordPolled(f.now, Block(1, BoardStatus::kRunning));
    ASSERT_TRUE(f.model.HasNews(f.model.LiveColumn()));
    TimelineFrame frame = f.Frame();
    const int right     = TimelineModel::kLabelWidth + f.model.PictureWidth();
    EXPECT_FALSE(frame.whole);
    EXPECT_EQ(frame.dx, 10);
    ASSERT_FALSE(frame.bands.empty());
    EXPECT_EQ(frame.bands[0].row, -1);
    EXPECT_LE(frame.bands[0].fromX, right - 10);
    EXPECT_EQ(frame.bands[0].toX, right);
    EXPECT_GE(frame.bands[0].fromX, right - 20) << "the exposed columns, not the picture";

    const struct {
        const char* what;
        std::function<void()> change;
        bool pictureKept;
    } wholes[] = {
        {"a zoom", [&] { f.model.Zoom(1, 500); }, true},
        {"rows opened", [&] { f.model.SetPortOpen(2, true); }, true},
        {"the painter's picture lost", [] {}, false},
        {"less known than drawn (the board's own record ended)",
         [&] {
             f.recorder.SetExactFeed(true);
             f.now += 100;
             f.Frame(); // known up to now
             f.recorder.SetExactFeed(false);
         },
         true},
    };
    for (const auto& w : wholes) {
        f.now += 100;
        f.recorder.RecordPolled(f.now, Block(0, BoardStatus::kRunning));
        w.change();
        EXPECT_TRUE(f.model.Frame(f.model.LiveColumn(), w.pictureKept).whole) << w.what;
        f.now += 100;
        f.recorder.RecordPolled(f.now, Block(1, BoardStatus::kRunning));
        EXPECT_FALSE(f.Frame().whole) << "after " << w.what;
    }
    // Paused, the picture stands where it was and is drawn whole.
    EXPECT_TRUE(f.model.SetPaused(true));
    EXPECT_EQ(f.model.RightMs(), f.now);
    f.now += 5000;
    EXPECT_EQ(f.model.RightMs(), f.now - 5000);
    EXPECT_TRUE(f.model.Frame(f.model.ShownColumn(), true).whole);
}

TEST(TimelineModel, Texts) {
    EXPECT_EQ(TimelineValueText(Signal::Note, 0), "—");
    EXPECT_EQ(TimelineValueText(Signal::Note, 12), "Соль+");
    EXPECT_EQ(TimelineValueText(Signal::Step, 65535), "65535");
    EXPECT_EQ(SecondsText(-2000, 0), "-2 с");
    EXPECT_EQ(SecondsText(1234, 3), "1.234 с");
    EXPECT_EQ(SecondsText(150, 1), "0.1 с");
    EXPECT_EQ(TimelineInfoText(true, 12, 3), "виртуальная плата: изменения в её собственном времени · записано изменений: 12 за 3 мин");
    EXPECT_EQ(TimelineInfoText(false, 0, 0), "плата: состояние по опросам (20 в секунду) · записано изменений: 0 за 0 мин");
}

// A lesson task's run on the timeline: its record in place of the session's, paused with the failed
// check's moment in view, the check's line down the plot at that moment and its box beside the row it
// looks at (the port's lines opened for it); a check of the program's end has the line alone.
TEST(TimelineModel, AFailedChecksMomentOnItsRunsRecord) {
    const std::string head = "задача: т\nтекст:\nт\nпроверки:\nстарт\n1. м\n   ";
    const struct {
        const char* check;
        std::vector<std::string> program;
        const char* row; // the box's row; empty: none
        std::int64_t atMs;
    } rows[] = {
        {"порт_2.8 = 1 в течение 500 мс", {"порт_2 = вкл", "пауза+", "порт_2 = выкл"}, "  порт_2.8", 101},
        {"порт_1 = 255 в пределах 100 мс", {"порт_1 = 10000000"}, "порт_1", 100},
        {"конец в пределах 100 мс", {"метка_1:", "переход метка_1"}, "", 100},
    };
    for (const auto& row : rows) {
        const TaskRead read = ReadTask(head + row.check + "\n");
        ASSERT_TRUE(read.Ok()) << row.check;
        const TaskVerdict verdict = CheckTask(read.task, ProgramSource::FromUtf8Lines(row.program));
        ASSERT_TRUE(verdict.program.passed) << row.check << ": " << verdict.program.text;
        const CheckVerdict* failed = verdict.FirstFailed();
        ASSERT_NE(failed, nullptr) << row.check;
        EXPECT_EQ(failed->atMs, row.atMs) << row.check;

        Fixture f;
        StatusRecorder run;
        const std::int64_t origin = f.now - verdict.endMs;
        ReplayRecord(verdict, run, origin);
        f.model.ShowRecord(run);
        const std::optional<TimelineMarkSpec> wanted = CheckMark(read.task, *failed, origin);
        ASSERT_TRUE(wanted.has_value()) << row.check;
        f.model.SetMark(wanted);
        f.model.FreezeAt(wanted->atMs, origin + verdict.endMs);
        f.model.Frame(f.model.ShownColumn(), false);
        EXPECT_EQ(&f.model.Record(), &run);
        EXPECT_EQ(f.model.AxisOrigin(), origin) << row.check << ": the axis counts from the run's start";
        const TimelineMark mark = f.model.Mark();
        ASSERT_TRUE(mark.shown) << row.check;
        std::int64_t left = 0;
        ASSERT_TRUE(f.model.MsAt(f.model.PlotLeft(), left));
        EXPECT_LE(std::abs(left - origin), 10) << row.check << ": a short run fills the view from its start";
        std::int64_t at = 0;
        ASSERT_TRUE(f.model.MsAt(mark.x, at));
        EXPECT_LE(std::abs(at - wanted->atMs), 10) << row.check;
        EXPECT_EQ(mark.row, *row.row != '\0') << row.check;
        if (!mark.row) continue;
        const auto named = std::find_if(f.model.Rows().begin(), f.model.Rows().end(),
                                        [&](const TimelineRow& r) { return r.name == row.row; });
        ASSERT_NE(named, f.model.Rows().end()) << row.check << ": the row is shown";
        EXPECT_EQ(mark.rowY, named->y) << row.check;
        EXPECT_EQ(mark.box.text, failed->expected) << row.check;
        EXPECT_TRUE(mark.box.x > mark.x || mark.box.x + mark.box.width < mark.x) << row.check << ": beside the line";
        EXPECT_GE(mark.box.x, f.model.PlotLeft()) << row.check;
        EXPECT_LE(mark.box.x + mark.box.width, f.model.PlotRight() + 1) << row.check;
    }
    // A late moment stands a quarter of the span from the right edge.
    Fixture f;
    StatusRecorder run;
    for (std::int64_t t = 0; t <= 60'000; t += 1000) run.RecordExact(f.now - 60'000 + t, Block(t % 2000 ? 255 : 0, 0));
    f.model.ShowRecord(run);
    f.model.SetMark(TimelineMarkSpec{.atMs = f.now - 20'000, .text = "конец"});
    f.model.FreezeAt(f.now - 20'000, f.now);
    f.model.Frame(f.model.ShownColumn(), false);
    EXPECT_EQ(f.model.Mark().x, f.model.PlotRight() + 1 - 250);
    EXPECT_EQ(f.model.MarkRow(), nullptr);
    f.model.SetMark(std::nullopt);
    EXPECT_FALSE(f.model.Mark().shown);
}

} // namespace
} // namespace quorvel::test
