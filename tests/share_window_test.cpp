// The window's "Поделиться": off, with a hint naming the setting, while the settings give no page
// address; with one, a link that the command line's reader takes back byte for byte.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <iterator>

#include "document/share_link.h"
#include "document/share_zlib.h"
#include "ui_harness.h"
#include "view/share_texts.h"

namespace quorvel::test {
namespace {

constexpr const char* kAddress = "https://school.example/quorvel/";

// Binary mode keeps CR LF as it is. A file that cannot be opened gives an empty string, not an
// error.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShareWithoutAddress : public WindowTest {};

TEST_F(ShareWithoutAddress, IsOffAndItsHintSaysWhereTheAddressIsSet) {
    EXPECT_FALSE(form->btShare->isEnabled());
    const std::string hint = form->btShare->toolTip().toStdString();
    EXPECT_NE(hint.find("ADDRESS в разделе [WEB]"), std::string::npos) << hint;
    EXPECT_NE(hint.find(directory->Path() + "Quorvel.ini"), std::string::npos) << hint;
    // A marker in the clipboard shows that the click on the disabled button copied nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    form->edit->setPlainText(QStringLiteral("порт_1 = вкл"));
    QTest::mouseClick(form->btShare, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

class ShareWithAddress : public WindowTest {
  protected:
    // The form already exists when a test's body starts, so the address is given through this
    // override and not in the body.
    std::string MoreSettings() const override { return std::string("[WEB]\r\nADDRESS=") + kAddress + "\r\n"; }

    // Clicks the button and reads the link back from the clipboard, which is cleared first so that
    // an earlier link cannot pass for a new one. The editor's text, and the task if there is one,
    // must be set before the call.
    std::optional<SharedWork> Shared() {
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(form->btShare, Qt::LeftButton);
        const std::string link = QGuiApplication::clipboard()->text().toStdString();
        EXPECT_EQ(link.rfind(std::string(kAddress) + "#p1=", 0), 0u) << link;
        return ReadSharedWork(FragmentOf(link));
    }
};

TEST_F(ShareWithAddress, CopiesALinkToTheProgramAsSaveWritesIt) {
    ASSERT_TRUE(form->btShare->isEnabled());
    EXPECT_EQ(form->btShare->toolTip().toStdString(), kShareHint);
    // The last line has no line break here but gets CR LF in the link. The letters ё, №, « and »
    // become B8, B9, AB and BB.
    form->edit->setPlainText(QStringLiteral("// ёлка № 1 «ура»\nпорт_1 = вкл"));
    const std::optional<SharedWork> work = Shared();
    ASSERT_TRUE(work);
    // CP1251, CR LF after every line.
    EXPECT_EQ(work->program, "// \xB8\xEB\xEA\xE0 \xB9 1 \xAB\xF3\xF0\xE0\xBB\r\n\xEF\xEE\xF0\xF2_1 = \xE2\xEA\xEB\r\n");
    EXPECT_FALSE(work->task);
    EXPECT_EQ(form->stError->text().toStdString(), kShareCopied);
}

TEST_F(ShareWithAddress, CarriesTheOpenTaskAsItsFileHoldsIt) {
    const std::string taskPath = directory->Path() + "examples/tasks/02_migalka.task";
    ASSERT_TRUE(form->Tasks().OpenFile(QString::fromStdString(taskPath)));
    form->edit->setPlainText(QStringLiteral("порт_1 = вкл"));
    const std::optional<SharedWork> work = Shared();
    ASSERT_TRUE(work);
    // Two optionals are checked in turn: the link could be read, and it holds a task.
    ASSERT_TRUE(work->task);
    // The task travels as the file's raw bytes, with no change of encoding or line ends.
    EXPECT_EQ(*work->task, FileBytes(taskPath));
    EXPECT_EQ(form->stError->text().toStdString(), kShareCopiedWithTask);
}

TEST_F(ShareWithAddress, SaysWhichLineCannotGoIntoTheLink) {
    form->edit->setPlainText(QStringLiteral("порт_1 = вкл\n// ✓"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(form->btShare, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(form->stError->text().startsWith(QStringLiteral("[стр.  2]"))) << form->stError->text().toStdString();
}

} // namespace
} // namespace quorvel::test
