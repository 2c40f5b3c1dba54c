// The school's classroom preset in the window: a locked port stays the preset's in the settings dialog,
// and a test closes the help and the examples while a lesson task is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <iterator>

#include "settings/settings.h"
#include "ui/command_help_window.h"
#include "ui/settings_dialog.h"
#include "ui_harness.h"

namespace quorvel::test {
namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pupil's own file names another port; the school's preset locks the port to the board's.
class LockedPort : public WindowTest {
  protected:
    std::string PortName() const override { return "/dev/quorvel-pupils-own"; }
    std::string Preset() override {
        const std::string path = directory->Path() + "preset.ini";
        std::ofstream(path, std::ios::binary) << "[LINK]\r\nPORT_NAME=" << ownBoard.DevicePath()
                                              << "\r\n[LOCK]\r\nPORT_NAME=1\r\n";
        return path;
    }
};

TEST_F(LockedPort, CannotBeChangedInTheSettingsDialog) {
    ASSERT_EQ(iniFileData.portName, ownBoard.DevicePath()) << "the window opened the preset's port";
    TFormConfig dialog(directory->Path(), form, form->Environment().preset);
    dialog.show();
    EXPECT_FALSE(dialog.cbPortName->isEnabled());
    EXPECT_EQ(dialog.cbPortName->accessibleDescription(), "задано школой, изменить нельзя");
    EXPECT_TRUE(dialog.cbBGcolor->isEnabled()) << "only what the preset locks is fixed";
    // Typing reaches nothing; even a text put there by other means is not what Save stores.
    QTest::keyClicks(dialog.cbPortName, "COM9");
    dialog.cbPortName->setEditText(QStringLiteral("COM9"));
    dialog.cbBGcolor->setCurrentIndex(2);
    dialog.btSaveClick();
    EXPECT_EQ(iniFileData.portName, ownBoard.DevicePath());
    EXPECT_EQ(iniFileData.bgColor, 2);
    const std::string ini = FileText(directory->Path() + "Quorvel.ini");
    EXPECT_NE(ini.find("PORT_NAME=/dev/quorvel-pupils-own\r\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("COM9"), std::string::npos) << ini;
    EXPECT_NE(ini.find("BG_COLOR=2\r\n"), std::string::npos) << ini;
}

class ClassTest : public WindowTest {
  protected:
    std::string Preset() override {
        const std::string path = directory->Path() + "preset.ini";
        std::ofstream(path, std::ios::binary) << "[CLASS]\r\nTEST=1\r\n[LOCK]\r\nTEST=1\r\n";
        return path;
    }
};

TEST_F(ClassTest, ClosesTheHelpAndTheExamplesWhileATaskIsOpen) {
    // Before the task the help is there as ever.
    EXPECT_TRUE(form->btHelp->isVisible());
    EXPECT_FALSE(form->stTest->isVisible());
    form->btHelpClick();
    EXPECT_TRUE(form->CommandHelp().isVisible());
    form->btHelpClick();

    dialogs.nextFile = QString::fromStdString(directory->Path() + "examples/tasks/05_knopki.task");
    QTest::keyClick(form->edit, Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(form->Tasks().HasTask());
    EXPECT_FALSE(form->btHelp->isVisible());
    EXPECT_FALSE(form->btExamples->isVisible());
    EXPECT_TRUE(form->btCheck->isVisible());
    EXPECT_TRUE(form->stTest->isVisible());
    EXPECT_EQ(form->stTest->text(), "контрольная");

    QTest::keyClick(form->edit, Qt::Key_F1);
    QApplication::processEvents();
    EXPECT_FALSE(form->CommandHelp().isVisible());
    EXPECT_EQ(form->stError->text(), "Справка закрыта на время контрольной");
    dialogs.menus.clear();
    QTest::keyClick(form->edit, Qt::Key_E, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.menus.empty()) << "the examples' menu opened";
    EXPECT_EQ(form->stError->text(), "Закрыто на время контрольной");
}

} // namespace
} // namespace quorvel::test
