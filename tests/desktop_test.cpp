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

TEST(Docking, TheGroupOnItsFirstShow) {
    const QSize main(714, 630);
    const struct {
        const char* what;
        int left, right;
        QRect available;
        QPoint expected;
    } rows[] = {
        {"the board window and the main window fit: centred", 302, 0, {0, 0, 1280, 800}, {434, 85}},
        {"all three do not fit at 1280: the main window after the board's", 302, 300, {0, 0, 1280, 800}, {303, 85}},
        {"1024: the two just fit", 302, 0, {0, 0, 1024, 768}, {306, 69}},
        {"1024 with a help window too", 302, 300, {0, 0, 1024, 768}, {303, 69}},
        {"a screen narrower than the main window", 302, 0, {0, 0, 640, 480}, {0, 0}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GroupedMainPosition(main, row.left, row.right, row.available), row.expected) << row.what;
}

TEST(Docking, TheTimelineBelowOrLowAtTheScreensBottom) {
    // Frames: the main window's 714x630, the timeline's own 962x663 at most, 260 tall when compact; the
    // monitor and run-control panel to keep in view is 170x521 at 529,87 in the main window's frame.
    const QSize preferred(962, 663);
    auto panel = [](QPoint main) { return QRect(main + QPoint(529, 87), QSize(170, 521)); };
    const struct {
        const char* what;
        QPoint main;
        QRect keep;
        QRect available;
        QRect expected;
        bool compact;
    } rows[] = {
        {"1280x800: no room below; low, left of the run control", {283, 85}, panel({283, 85}), {0, 0, 1280, 800}, {0, 540, 811, 260}, true},
        {"1280x800 with the board's window", {434, 85}, panel({434, 85}), {0, 0, 1280, 800}, {0, 540, 962, 260}, true},
        {"1024x768", {155, 69}, panel({155, 69}), {0, 0, 1024, 768}, {0, 508, 683, 260}, true},
        {"1024x768 with the board's window", {306, 69}, panel({306, 69}), {0, 0, 1024, 768}, {0, 508, 834, 260}, true},
        {"1920x1080: 224 below is too little", {603, 225}, panel({603, 225}), {0, 0, 1920, 1080}, {0, 820, 1131, 260}, true},
        {"1920x1080, the main window at the top: below it", {603, 0}, panel({603, 0}), {0, 0, 1920, 1080}, {478, 631, 962, 449}, false},
        {"1920x1200: below it, as large as it likes", {603, 60}, panel({603, 60}), {0, 0, 1920, 1200}, {478, 691, 962, 509}, false},
        {"the main window at the left: the wider side, right of the run control", {0, 85}, panel({0, 85}), {0, 0, 1280, 800}, {700, 540, 580, 260}, true},
        {"no side leaves room enough: the whole width", {93, 35}, {300, 100, 400, 500}, {0, 0, 900, 700}, {0, 440, 900, 260}, true},
        {"a panel at the screen's bottom", {283, 60}, panel({283, 60}), {0, 0, 1280, 760}, {0, 500, 811, 260}, true},
    };
    for (const auto& row : rows) {
        const BelowPlacement at = PlaceBelow(QRect(row.main, QSize(714, 630)), preferred, 260, 482, row.keep, row.available);
        EXPECT_EQ(at.frame, row.expected) << row.what;
        EXPECT_EQ(at.compact, row.compact) << row.what;
        EXPECT_TRUE(row.available.contains(at.frame)) << row.what;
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
