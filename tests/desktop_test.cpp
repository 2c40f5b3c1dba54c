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
