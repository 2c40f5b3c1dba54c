// What a desktop adds to the windows: placement on a screen of fixed size, and Qt's own dialogs in the
// program's language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "ui/dialogs.h"
#include "ui/docking.h"
#include "ui/placement.h"

#include <sstream>

inline void PrintTo(const QPoint& p, std::ostream* out) { *out << "(" << p.x() << ", " << p.y() << ")"; }
inline void PrintTo(const QRect& r, std::ostream* out) {
    *out << r.width() << "x" << r.height() << " at (" << r.x() << ", " << r.y() << ")";
}

namespace quorvel::test {
namespace {

TEST(Docking, BesideTheMainWindowButAlwaysOnTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize help(300, 630);
    const struct {
        const char* what;
        QRect main;
        DockSide side;
        QRect available;
        QPoint expected;
    } rows[] = {
        {"room at the right", {100, 50, 714, 630}, DockSide::Right, screen, {815, 50}},
        {"no room at the right: inside, over the main window's edge", {283, 85, 714, 630}, DockSide::Right, screen, {980, 85}},
        {"room at the left", {400, 50, 714, 630}, DockSide::Left, screen, {99, 50}},
        {"no room at the left: at the screen's edge", {283, 85, 714, 630}, DockSide::Left, screen, {0, 85}},
        {"the main window dragged down: the help stays on the screen", {100, 400, 714, 630}, DockSide::Right, screen, {815, 170}},
        {"a second screen", {1400, 50, 714, 630}, DockSide::Right, QRect(1280, 0, 1024, 768), {2004, 50}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DockedPosition(row.main, help, row.side, row.available), row.expected) << row.what;
}

// The windows' frames as openbox draws them: a pixel at the sides and the bottom, a 20-pixel title bar.
WindowSizes OpenboxSizes() {
    WindowSizes sizes;
    sizes.frame = QMargins(1, 20, 1, 1);
    return sizes;
}

// A window's parts that must stay in view, on the screen.
std::vector<Area> ProtectedParts(const QRect& frame, const std::vector<Area>& areas, const WindowSizes& sizes) {
    std::vector<Area> parts;
    for (const Area& area : areas)
        if (area.cover != Cover::MainRest)
            parts.push_back({area.rect.translated(frame.topLeft() + QPoint(sizes.frame.left(), sizes.frame.top())),
                             area.cover});
    return parts;
}

std::string CoveredKinds(const Layout& layout, const WindowSizes& sizes, bool console = false) {
    const Covered covered = CoveredBy(layout, sizes, console);
    std::string kinds;
    for (std::size_t i = 0; i < kCoverCount; ++i)
        if (covered[i] > 0) kinds += std::string(kinds.empty() ? "" : ", ") + CoverName(static_cast<Cover>(i));
    return kinds.empty() ? "nothing" : kinds;
}

// Every combination of the side windows on the screens a classroom has, the group placed as the
// program does when a window opens: no window stands over the main window's tool bar, monitor panel,
// run control or message field, nor over the board window's buttons and А/В/шаг row; every window is
// whole on the screen and at least its least size; and where something must give way, it is what gives
// way first: the board's lamps, then the main window's editor, never another side window.
TEST(Placement, TheTableOfScreensAndWindows) {
    const WindowSizes sizes = OpenboxSizes();
    const char* const helps[] = {"no help", "the command help", "the console help"};
    const struct {
        QSize screen;
        bool board, help, timeline;
        const char* covered;
        bool console = false;
    } rows[] = {
        // The timeline stands shorter below the main window rather than over its editor or console.
        {{1024, 768}, true, true, false, "the board's lamps"},
        {{1024, 768}, true, true, true, "the board's lamps"},
        {{1024, 768}, true, true, false, "the board's lamps", true},
        {{1024, 768}, true, true, true, "the board's lamps", true},
    };
    auto expected = [&](QSize screen, bool board, bool help, bool timeline, bool console) -> std::string {
        for (const auto& row : rows)
            if (row.screen == screen && row.board == board && row.help == help && row.timeline == timeline &&
                row.console == console)
                return row.covered;
        return "nothing";
    };
    for (const QSize screen : {QSize(1024, 768), QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)})
        for (const bool board : {false, true})
            for (int help = 0; help < 3; ++help)
                for (const bool timeline : {false, true})
                    for (const bool console : {false, true}) {
                    // The console help goes with the console, the command help with the editor.
                    if ((help == 1 && console) || (help == 2 && !console)) continue;
                    const QRect available(QPoint(0, 0), screen);
                    const OpenWindows open{board, help > 0, timeline, console};
                    const Layout layout = PlaceWindows(available, CentredMainFrame(available, sizes), open, sizes, true);
                    std::ostringstream what;
                    what << screen.width() << "x" << screen.height() << (console ? ", the console" : "")
                         << (board ? ", the board" : "") << ", " << helps[help] << (timeline ? ", the timeline" : "");
                    SCOPED_TRACE(what.str());

                    EXPECT_TRUE(available.contains(layout.main));
                    EXPECT_EQ(layout.board.isNull(), !board);
                    EXPECT_EQ(layout.help.isNull(), help == 0);
                    EXPECT_EQ(layout.timeline.isNull(), !timeline);
                    const QSize helpLeast = sizes.helpLeast.grownBy(sizes.frame);
                    const QSize timelineLeast = sizes.timelineLeast.grownBy(sizes.frame);
                    if (help) {
                        EXPECT_GE(layout.help.width(), helpLeast.width());
                        EXPECT_GE(layout.help.height(), helpLeast.height());
                    }
                    if (timeline) {
                        EXPECT_GE(layout.timeline.width(), timelineLeast.width());
                        EXPECT_GE(layout.timeline.height(), timelineLeast.height());
                    }
                    // Each window against the parts of the others.
                    struct Kept {
                        QRect owner;
                        Area part;
                    };
                    std::vector<Kept> kept;
                    for (const Area& area : ProtectedParts(layout.main, MainWindowAreas(console), sizes))
                        kept.push_back({layout.main, area});
                    if (board)
                        for (const Area& area : ProtectedParts(layout.board, BoardWindowAreas(), sizes))
                            kept.push_back({layout.board, area});
                    for (const QRect& frame : {layout.board, layout.help, layout.timeline}) {
                        if (frame.isNull()) continue;
                        EXPECT_TRUE(available.contains(frame)) << ::testing::PrintToString(frame);
                        for (const Kept& k : kept) {
                            if (k.owner == frame) continue;
                            EXPECT_FALSE(frame.intersects(k.part.rect))
                                << ::testing::PrintToString(frame) << " over " << CoverName(k.part.cover);
                        }
                    }
                    EXPECT_EQ(CoveredKinds(layout, sizes, console), expected(screen, board, help > 0, timeline, console));
                }
}

// The places the table pins: the help narrower beside the main window where the group just fits, over
// the board's lamps where it does not, the timeline below or beside where the screen has room.
TEST(Placement, WhereTheWindowsGo) {
    const WindowSizes sizes = OpenboxSizes();
    const struct {
        const char* what;
        QSize screen;
        OpenWindows open;
        Layout expected;
    } rows[] = {
        {"1280x800: the help 262 wide, at the main window's right", {1280, 800}, {true, true, false},
         {{303, 86, 714, 628}, {0, 86, 302, 628}, {1018, 86, 262, 628}, {}}},
        {"1366x768: all three side by side, centred", {1366, 768}, {true, true, false},
         {{326, 70, 714, 628}, {23, 70, 302, 628}, {1041, 70, 300, 628}, {}}},
        {"1024x768: the group at the bottom, the help above the board and over its lamps", {1024, 768},
         {true, true, false}, {{310, 140, 714, 628}, {7, 140, 302, 628}, {0, 0, 300, 552}, {}}},
        {"1920x1080: the timeline at its full size beside the main window", {1920, 1080}, {false, false, true},
         {{0, 226, 714, 628}, {}, {}, {715, 226, 962, 661}}},
    };
    for (const auto& row : rows) {
        const QRect available(QPoint(0, 0), row.screen);
        const Layout at = PlaceWindows(available, CentredMainFrame(available, sizes), row.open, sizes, true);
        EXPECT_EQ(at.main, row.expected.main) << row.what;
        EXPECT_EQ(at.board, row.expected.board) << row.what;
        EXPECT_EQ(at.help, row.expected.help) << row.what;
        EXPECT_EQ(at.timeline, row.expected.timeline) << row.what;
        // Docked again a second later, with the main window where it now stands, nothing moves.
        const Layout again = PlaceWindows(available, at.main, row.open, sizes, false);
        EXPECT_EQ(again.help, at.help) << row.what;
        EXPECT_EQ(again.timeline, at.timeline) << row.what;
    }
}

// Where nothing else can be: the parts a user works with give way in the order the user's guide gives.
TEST(Placement, WhatGivesWayWhereThereIsNoRoom) {
    const WindowSizes openbox = OpenboxSizes();
    WindowSizes wide = openbox; // a help window that fits nowhere but over the main window
    wide.help = wide.helpLeast = {600, 100};
    WindowSizes tall = openbox; // one that fits nowhere but over a whole window
    tall.helpLeast = {300, 600};
    const struct {
        const char* what;
        QSize screen;
        OpenWindows open;
        WindowSizes sizes;
        const char* covered;
    } rows[] = {
        {"the editor first, then (by a pixel) the step bar under it", {714, 630}, {false, true, false}, openbox,
         "the main window's editor, the step bar"},
        {"the monitor before the tool bar and the run control", {714, 630}, {false, true, false}, wide,
         "the main window's editor, the monitor panel"},
        {"the board's buttons before anything of the main window", {1017, 630}, {true, true, false}, tall,
         "the board's lamps, the board's А/В/шаг row, the board's buttons"},
    };
    for (const auto& row : rows) {
        const QRect available(QPoint(0, 0), row.screen);
        const Layout at = PlaceWindows(available, CentredMainFrame(available, row.sizes), row.open, row.sizes, true);
        EXPECT_EQ(CoveredKinds(at, row.sizes), row.covered) << row.what;
    }
}
// Qt's standard dialogs speak Russian once the translation is loaded.
TEST(Translations, StandardDialogsSpeakRussian) {
    ASSERT_TRUE(InstallQtTranslations()) << "qtbase_ru.qm is not installed (package qt6-translations-l10n)";
    QMessageBox box(QMessageBox::Question, "t", "?", QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Save);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Отмена");
    EXPECT_EQ(box.button(QMessageBox::Save)->text().remove('&'), "Сохранить");

    QFileDialog dialog(nullptr, "t");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().remove('&'), "Отмена");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text().remove('&'), "Открыть");
}

} // namespace
} // namespace quorvel::test
