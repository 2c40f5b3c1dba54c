// The timeline window: its record of a program on the virtual board in the board's own clock, the
// record of a real board's status polls, the key and button that open it, and its two exports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "protocol/status_recorder.h"
#include "protocol/status_signals.h"
#include "ui/timeline_view.h"
#include "ui/timeline_window.h"
#include "ui_harness.h"

namespace quorvel::test {
namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The times at which порт_1.1 changed, oldest first.
std::vector<std::int64_t> Port1Bit1Changes(const StatusRecorder& recorder) {
    std::vector<std::int64_t> times;
    std::vector<RecordedChange> all = recorder.All();
    for (std::size_t i = 1; i < all.size(); ++i)
        if ((all[i].status.Port(1) ^ all[i - 1].status.Port(1)) & 1) times.push_back(all[i].timeMs);
    return times;
}

class VirtualTimeline : public WindowTest {
protected:
    std::string PortName() const override { return "VIRTUAL"; }
    TTimelineForm& Timeline() { return form->Timeline(); }
    void Run(const QStringList& program) {
        form->edit->setPlainText(program.join('\n'));
        Check(form);
        ASSERT_EQ(form->stError->text(), "  >>> без ошибок");
        ASSERT_TRUE(PumpUntil([&] { return form->Link().LinkUp(); }, 5000));
        Send(form);
        ASSERT_EQ(form->stError->text(), "загрузка программы...ОК");
        form->pnControl->btPlay->click();
    }
};

// A 100 ms blink: on, пауза+ (0.1 s), off, пауза+, the jump back. Each word takes the board's
// millisecond, so the light is on for 101 ms of every 203, exactly, in the board's clock, however
// slowly this machine runs the test.
TEST_F(VirtualTimeline, BlinkPeriodReadsExactlyInTheBoardsClock) {
    TTimelineForm& timeline = Timeline();
    EXPECT_TRUE(timeline.Recorder().ExactFeed()) << "the virtual board records its own changes";
    Run({"метка_1:", "порт_1.1 = вкл", "пауза+", "порт_1.1 = выкл", "пауза+", "переход метка_1"});

    QTest::keyClick(form->edit, Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(timeline.isVisible()) << "Ctrl+T opens the timeline";
    EXPECT_TRUE(timeline.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(form->screen()->availableGeometry().contains(timeline.frameGeometry()))
        << form->screen()->availableGeometry().width() << "x" << form->screen()->availableGeometry().height() << " "
        << timeline.frameGeometry().x() << "," << timeline.frameGeometry().y() << " " << timeline.frameGeometry().width() << "x" << timeline.frameGeometry().height();
    ASSERT_TRUE(PumpUntil([&] { return Port1Bit1Changes(timeline.Recorder()).size() >= 9; }, 20000));

    const std::vector<std::int64_t> t = Port1Bit1Changes(timeline.Recorder());
    for (std::size_t i = 0; i + 2 < t.size(); i += 2) {
        EXPECT_EQ(t[i + 1] - t[i], 101) << "on, at change " << i;
        EXPECT_EQ(t[i + 2] - t[i], 203) << "the period, at change " << i;
    }
    EXPECT_GT(timeline.view->Frames(), 0);

    // A held key's repeats do nothing; a press closes it, and so does the tool button's toggle.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier, QString(), true);
    QApplication::sendEvent(form->edit, &repeat);
    EXPECT_TRUE(timeline.isVisible());
    QTest::keyClick(form->edit, Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(timeline.isVisible());
    ASSERT_NE(timeline.toolButton, nullptr);
    timeline.toolButton->click();
    EXPECT_TRUE(timeline.isVisible());
}

TEST_F(VirtualTimeline, ExportsTheRecordAsCsvAndTheViewAsPng) {
    TTimelineForm& timeline = Timeline();
    Run({"метка_1:", "порт_1 = вкл", "пауза+", "порт_1 = выкл", "пауза+", "переход метка_1"});
    timeline.Toggle();
    timeline.resize(700, 300);
    ASSERT_TRUE(PumpUntil([&] { return timeline.Recorder().Size() >= 10; }, 20000));
    timeline.btPause->click();
    EXPECT_TRUE(timeline.view->Paused());

    const std::string csv = directory->Path() + "run.csv";
    dialogs.nextFile      = QString::fromStdString(csv);
    ASSERT_TRUE(timeline.SaveCsv());
    EXPECT_EQ(dialogs.fileRequests.back().defaultSuffix, "csv");
    EXPECT_TRUE(dialogs.fileRequests.back().confirmOverwrite);
    const std::vector<std::string> lines = Lines(csv);
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[0], "time_ms,step,run_state,port_1,port_2,port_3,port_4,port_5,port_6,port_7,relays,keys,"
                        "buttons,А,В,note");
    EXPECT_EQ(lines[1].substr(0, 2), "0,") << "times count from the record's start";
    EXPECT_LE(lines.size() - 1, timeline.Recorder().Size()); // recording went on after the file was written

    const std::string png = directory->Path() + "view.png";
    dialogs.nextFile      = QString::fromStdString(png);
    ASSERT_TRUE(timeline.SavePng());
    const QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull()) << "the PNG decodes";
    // Every row that is open, those scrolled out of view too, and the axis.
    const qreal ratio = timeline.view->devicePixelRatio();
    EXPECT_EQ(image.width(), timeline.view->width() * ratio);
    EXPECT_EQ(image.height(), (timeline.view->ContentHeight() + TimelineView::kAxisHeight) * ratio);
    EXPECT_GT(image.height(), timeline.view->height() * ratio) << "the rows of this window scroll";

    dialogs.nextFile = QString::fromStdString(directory->Path() + "no/such/folder/x.png");
    EXPECT_FALSE(timeline.SavePng());
    ASSERT_FALSE(dialogs.errors.empty());
    EXPECT_TRUE(dialogs.errors.back().startsWith("Cannot create file "));
}

// The board's state in a scripted run at time t (ms from its start): порт_1.1 blinking, порт_2
// counting, А stepping through one-, two- and three-digit values, В jumping once (its scale moves),
// the step going round, the program started and stopped.
BoardStatus Scripted(std::int64_t t) {
    BoardStatus status;
    status.bytes[BoardStatus::kPort1] = static_cast<std::uint8_t>((t / 100) % 2);
    status.bytes[BoardStatus::kPort1 + 1] = static_cast<std::uint8_t>(t / 230);
    status.bytes[BoardStatus::kVarA] = static_cast<std::uint8_t>((t / 700) * 37);
    status.bytes[BoardStatus::kVarB] = t < 3000 ? 5 : 250;
    status.bytes[BoardStatus::kStep] = static_cast<std::uint8_t>((t / 50) % 5);
    status.bytes[BoardStatus::kSound] = static_cast<std::uint8_t>(1 + (t / 400) % 14);
    // Started at 2.5 s, stopped at 5 s, started again at 7.5 s: the axis moves its zero twice.
    status.bytes[BoardStatus::kRunState] = (t / 2500) % 2 ? BoardStatus::kRunning : BoardStatus::kStopped;
    return status;
}

// Live, each frame moves the picture and draws only what changed: it must look exactly as the same
// moment drawn whole, whatever the frames' rhythm and however late the changes reach the record.
TEST(TimelinePicture, MovedFrameByFrameItIsThePictureDrawnWhole) {
    const struct {
        const char* what;
        bool exact;  // the board's own record (known up to now), or the polls (known up to the last)
        int frameMs; // the clock's step between two frames
        int lateMs;  // how long after its time a change reaches the record
        int height;  // 760: every row shows; less: the rows scroll
    } cases[] = {
        {"polls, 10 frames a second", false, 100, 0, 760},
        {"polls, uneven frames", false, 37, 0, 760},
        {"polls, the rows that fit", false, 100, 0, 480},
        {"own record, 10 frames a second", true, 100, 0, 760},
        {"own record, changes reaching it late", true, 37, 45, 760},
        {"own record, frames faster than the columns", true, 3, 0, 760},
    };
    constexpr std::int64_t kStart = 12'345'678, kRunMs = 14'000;
    for (const auto& c : cases) {
        const QSize size(640, c.height);
        StatusRecorder recorder;
        recorder.SetExactFeed(c.exact);
        std::int64_t now = kStart, next = 0;
        TimelineView live(recorder);
        live.SetClock([&] { return now; });
        live.SetNoteShown(c.exact);
        live.resize(size);
        live.show();
        std::int64_t compared = 0;
        for (; now - kStart <= kRunMs; now += c.frameMs) {
            for (; kStart + next + c.lateMs <= now; next += c.exact ? 1 : 50) {
                if (c.exact)
                    recorder.RecordExact(kStart + next, Scripted(next));
                else
                    recorder.RecordPolled(kStart + next, Scripted(next));
            }
            live.Tick();
            if (now - kStart < compared + 700) continue;
            compared = now - kStart;
            TimelineView whole(recorder);
            whole.SetClock([&] { return now; });
            whole.SetNoteShown(c.exact);
            whole.resize(size);
            whole.show();
            const QImage moved = live.grab().toImage(), drawn = whole.grab().toImage();
            ASSERT_EQ(moved.size(), drawn.size()) << c.what;
            if (moved == drawn) continue;
            for (int y = 0; y < moved.height(); ++y)
                for (int x = 0; x < moved.width(); ++x)
                    if (moved.pixel(x, y) != drawn.pixel(x, y)) {
                        moved.save(QStringLiteral("/tmp/timeline_moved.png"));
                        drawn.save(QStringLiteral("/tmp/timeline_whole.png"));
                        FAIL() << c.what << ": at " << now - kStart << " ms the pixel " << x << "," << y
                               << " differs (pictures in /tmp/timeline_moved.png and timeline_whole.png)";
                    }
        }
        EXPECT_GT(compared, 10'000) << c.what;
    }
}

// A real board: the status blocks are recorded as they arrive; its unused note byte is no signal.
using PolledTimeline = WindowTest;

TEST_F(PolledTimeline, RecordsTheStatusBlocksAsTheyArrive) {
    StatusRecorder& recorder = form->Timeline().Recorder();
    EXPECT_FALSE(recorder.ExactFeed());
    ASSERT_TRUE(PumpUntil([&] { return recorder.Size() > 0; }, 5000));
    board->emulator.SetButton(3, true);
    ASSERT_TRUE(PumpUntil([&] {
        RecordedChange last;
        return recorder.At(SteadyNowMs(), last) && SignalValue(last.status, Signal::Buttons) == 4u;
    }, 5000));
    std::ostringstream csv;
    WriteCsv(csv, recorder.All(), recorder.OriginMs());
    EXPECT_EQ(csv.str().back(), '\n');
    EXPECT_EQ(csv.str().substr(csv.str().size() - 2), ",\n") << "the note is unknown on a real board";
}

// The placement gives the window its size: it keeps it, and its header stays whole in it, however
// narrow ("…за 0 ми" was all a 1024-pixel screen showed of it).
TEST_F(PolledTimeline, TheWindowKeepsThePlacedSizeAndItsWholeHeader) {
    TTimelineForm& timeline = form->Timeline();
    for (const QSize size : {QSize(528, 471), QSize(480, 200), QSize(960, 640), QSize(803, 305)}) {
        timeline.resize(size);
        timeline.show();
        QApplication::processEvents();
        timeline.stInfo->setText(timeline.stInfo->text() + " · записано изменений: 123456 за 109 мин");
        QApplication::processEvents();
        EXPECT_EQ(timeline.size(), size);
        const QRect info = timeline.stInfo->geometry();
        EXPECT_TRUE(timeline.rect().contains(info)) << size.width() << "x" << size.height();
        EXPECT_LE(timeline.stInfo->heightForWidth(info.width()), info.height()) << size.width() << "x" << size.height();
        EXPECT_TRUE(timeline.rect().contains(timeline.btPng->geometry())) << size.width() << "x" << size.height();
        timeline.hide();
    }
}

} // namespace
} // namespace quorvel::test
namespace quorvel::test {
namespace {

BoardStatus Block(std::uint8_t port1, std::uint8_t runState) {
    BoardStatus status;
    status.bytes[BoardStatus::kPort1]    = port1;
    status.bytes[BoardStatus::kRunState] = runState;
    return status;
}

// A picture as the screen keeps it: whole once (a dialog over it went away), then only the regions that
// each frame asked to be painted again.
class Screen : public QObject {
public:
    explicit Screen(TimelineView& shown) : view(shown), image(shown.grab().toImage()) { shown.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !copying) pending += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    void Frame() {
        view.Tick();
        QApplication::processEvents(); // only what the frame asked for is painted
        const QRegion painted = std::exchange(pending, QRegion());
        copying = true;
        for (const QRect& r : painted) view.render(&image, r.topLeft(), QRegion(r));
        copying = false;
    }
    TimelineView& view;
    QImage image;
    QRegion pending;
    bool copying = false;
};

// After a dialog stood over it, frame by frame the view shows what a view drawn whole shows around its
// plot: nothing of an old label stays beside "время", and the names' column follows the scales beside it.
TEST(TimelinePicture, WhatWasUncoveredFollowsTheFrames) {
    constexpr std::int64_t kStart = 5'000'000;
    for (int startMs : {0, 250, 500, 750, 1000, 1250, 1500, 1750}) {
        StatusRecorder recorder;
        std::int64_t now = kStart + 10'000 + startMs;
        for (std::int64_t t = 0; t <= now - kStart; t += 50) recorder.RecordPolled(kStart + t, Scripted(t));
        TimelineView live(recorder);
        live.SetClock([&] { return now; });
        live.resize(640, 760);
        live.show();
        live.Tick();
        Screen screen(live);
        for (int frame = 0; frame < 15; ++frame) {
            now += 100;
            recorder.RecordPolled(now, Scripted(now - kStart));
            screen.Frame();
        }
        TimelineView whole(recorder);
        whole.SetClock([&] { return now; });
        whole.resize(640, 760);
        whole.show();
        const QImage drawn = whole.grab().toImage().convertToFormat(screen.image.format());
        // The names' column and the axis band (the plot between them has a test of its own).
        const int axisY = whole.height() - TimelineView::kAxisHeight;
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if ((x < TimelineView::kLabelWidth || y >= axisY) && drawn.pixel(x, y) != screen.image.pixel(x, y) &&
                    differing++ == 0)
                    firstX = x, firstY = y;
        if (differing) {
            screen.image.save(QStringLiteral("/tmp/timeline_screen.png"));
            drawn.save(QStringLiteral("/tmp/timeline_drawn.png"));
        }
        EXPECT_EQ(differing, 0) << "frames from " << startMs << " ms: first at " << firstX << "," << firstY
                                << (firstY >= axisY ? " (the axis band)" : "")
                                << " (pictures in /tmp/timeline_screen.png and timeline_drawn.png)";
    }
}

// The axis counts from the program's last start, from the record's start before any; the CSV keeps
// its own zero. Each start is marked by a line across the rows.
TEST(TimelinePicture, TheAxisCountsFromTheLastStart) {
    StatusRecorder recorder;
    std::int64_t now = 1'000'000;
    TimelineView view(recorder);
    view.SetClock([&] { return now; });
    view.resize(640, 480);
    view.show();
    recorder.RecordPolled(now - 8000, Block(0, BoardStatus::kAtInitialState));
    recorder.RecordPolled(now - 7000, Block(1, BoardStatus::kAtInitialState));
    view.Tick();
    EXPECT_EQ(view.AxisOriginMs(), now - 8000) << "before any start: the record's start";
    recorder.RecordPolled(now - 6000, Block(1, BoardStatus::kRunning));
    recorder.RecordPolled(now - 3000, Block(0, BoardStatus::kStopped));
    recorder.RecordPolled(now - 2000, Block(0, BoardStatus::kRunning));
    now += 100;
    view.Tick();
    EXPECT_EQ(view.AxisOriginMs(), now - 2100) << "the last start";
    view.SetPaused(true);
    EXPECT_NEAR(static_cast<double>(view.RightMs()), static_cast<double>(now), view.SpanMs() / 400) << "Pause keeps the picture where it stands";
    std::ostringstream csv;
    WriteCsv(csv, recorder.All(), recorder.OriginMs());
    EXPECT_NE(csv.str().find("\n0,"), std::string::npos) << "the CSV counts from the record's start";

    // The start marks: two columns of the plot green from top to bottom.
    const QImage picture = view.grab().toImage();
    int marks = 0;
    for (int x = TimelineView::kLabelWidth; x < picture.width(); ++x) {
        int green = 0;
        for (int y = 0; y < 300; ++y) {
            const QColor c = picture.pixelColor(x, y);
            if (c.green() > c.red() + 60 && c.green() > c.blue() + 40) ++green;
        }
        if (green > 250) ++marks;
    }
    EXPECT_EQ(marks, 2);
}

// A value written on its line, a low one low, a high one high; and a folded port row names its highest
// value beside its name even where the board holds it too briefly to write it on the line.
TEST(TimelinePicture, ValuesStandOnTheirLinesAndEveryScaleIsNamed) {
    StatusRecorder recorder;
    const std::int64_t now = 2'000'000;
    for (std::int64_t t = 0; t < 10'000; t += 1000) {
        recorder.RecordPolled(now - 10'000 + t, Block(255, 0));
        recorder.RecordPolled(now - 10'000 + t + 50, Block(0, 0)); // 255 for 50 ms of every second
    }
    TimelineView view(recorder);
    view.SetClock([&] { return now; });
    view.resize(640, 480);
    view.show();
    view.Tick();
    view.SetPortOpen(1, false);
    view.Tick();
    const QImage picture = view.grab().toImage();
    const TimelineRow& port1 = view.Rows()[0];
    ASSERT_EQ(port1.name, "порт_1");
    ASSERT_FALSE(view.PortOpen(1));
    auto ink = [&](int fromX, int toX, int fromY, int toY) {
        int dark = 0;
        for (int y = fromY; y < toY; ++y)
            for (int x = fromX; x < toX; ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.lightness() < 140 && std::abs(c.red() - c.green()) < 25 && std::abs(c.green() - c.blue()) < 25) ++dark;
            }
        return dark;
    };
    const int middle = port1.y + port1.height / 2;
    // In the plot: the 0s low in the row, nothing written high (the 255s are too short to be written).
    EXPECT_GT(ink(TimelineView::kLabelWidth, 600, middle, port1.y + port1.height), 0);
    EXPECT_EQ(ink(TimelineView::kLabelWidth, 600, port1.y, middle - 2), 0);
    // Beside the name: 255 high, 0 low.
    EXPECT_GT(ink(TimelineView::kLabelWidth - 30, TimelineView::kLabelWidth, port1.y, middle - 2), 0) << "the 255";
    EXPECT_GT(ink(TimelineView::kLabelWidth - 30, TimelineView::kLabelWidth, middle, port1.y + port1.height), 0) << "the 0";
}

} // namespace
} // namespace quorvel::test
