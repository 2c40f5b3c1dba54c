// The main window against a board on a pseudo-terminal. One window serves most tests: building one
// takes the link's fixed waits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "settings/settings.h"
#include "ui/quorvel_main.h"
#include "ui/style.h"
#include "ui_harness.h"

namespace quorvel::test {
namespace {

QString Text(const QLabel* label) { return label->text(); }

class KeySpy : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
    std::vector<int> keys;
};

class MainWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = new SharedWindow(dialogs, "main");
        board = &shared->Board();
        form = shared->Form();
        ASSERT_TRUE(PumpUntil([] { return Requests(board->trace).size() >= 3; }, 3000));
        startRequests = Requests(board->trace);
        if (const char* shot = std::getenv("QUORVEL_SCREENSHOT")) {
            PumpFor(300);
            form->grab().save(shot);
        }
    }
    static void TearDownTestSuite() {
        delete shared;
    }
    void SetUp() override {
        dialogs.Clear();
        if (form->consoleMode) QTest::keyClick(form, Qt::Key_F10);
        form->edit->setPlainText(QString());
        form->link.awaitedReplyCode = 0;
    }

    // Codes after the first n requests, status polls left out.
    static std::vector<int> CommandsSince(std::size_t n) {
        std::vector<int> all = Requests(board->trace), out;
        for (std::size_t i = n; i < all.size(); ++i)
            if (all[i] != rqStatus) out.push_back(all[i]);
        return out;
    }
    static void Check(const QString& program, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        form->edit->setPlainText(program);
        QTest::keyClick(form->edit, Qt::Key_F5, modifiers);
    }

    static inline RecordingDialogs dialogs;
    static inline VirtualBoard* board = nullptr;
    static inline SharedWindow* shared = nullptr;
    static inline TMainForm* form = nullptr;
    static inline std::vector<int> startRequests;
};

TEST_F(MainWindow, StartsWithBackThenPolls) {
    ASSERT_GE(startRequests.size(), 2u);
    EXPECT_EQ(startRequests[0], rqBack);
    EXPECT_TRUE(std::all_of(startRequests.begin() + 1, startRequests.end(), [](int c) { return c == rqStatus; }));
    EXPECT_EQ(form->stBarPanels[0]->text(), QString::fromStdString("Порт " + board->DevicePath() + " - ОК"));
    EXPECT_EQ(form->edit->document()->blockCount(), 1);
    ASSERT_TRUE(PumpUntil([] { return !form->pnControl->isHidden(); }, 1000));
    EXPECT_NE(Text(form->stError), "программа изменена...");
    EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0");
}

TEST_F(MainWindow, F5ChecksWithExactMessagesAndAnyShiftOrCtrl) {
    const struct {
        QString program;
        Qt::KeyboardModifiers modifiers;
        QString message;
        QColor colour;
        int words;
    } rows[] = {
        {"порт_1 = вкл\nпауза", Qt::NoModifier, "  >>> без ошибок", colour::clGreen, 2},
        {"пауза\nпорт_9 = вкл", Qt::ShiftModifier, "[стр.  2] ОШИБКА: команда", colour::clRed, 0},
        {"// ☺\nпауза", Qt::ControlModifier, "[стр.  1] ОШИБКА: недопустимый символ", colour::clRed, 0},
    };
    for (const auto& row : rows) {
        Check(row.program, row.modifiers);
        EXPECT_EQ(Text(form->stError), row.message) << row.program.toStdString();
        EXPECT_EQ(Foreground(form->stError), row.colour) << row.program.toStdString();
        EXPECT_EQ(form->program.imageWordCount, row.words) << row.program.toStdString();
    }
}

TEST_F(MainWindow, ConsoleModeLetsF5ThroughAndF10SendsBack) {
    form->btPlay->click();
    const std::size_t seen = Requests(board->trace).size();
    ASSERT_TRUE(PumpUntil([&] { return CommandsSince(seen) == std::vector<int>{rqStart}; }, 2000));

    const std::size_t before = Requests(board->trace).size();
    QTest::keyClick(form->edit, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(form->consoleMode, 1);
    EXPECT_FALSE(form->editConsol->isHidden());
    EXPECT_TRUE(form->edit->isHidden());
    EXPECT_TRUE(form->btBack->isChecked());
    ASSERT_TRUE(PumpUntil([&] { return CommandsSince(before) == std::vector<int>{rqBack}; }, 2000));

    KeySpy spy;
    form->editConsol->installEventFilter(&spy);
    form->stError->setText("unchanged");
    QTest::keyClick(form->editConsol, Qt::Key_F5);
    form->editConsol->removeEventFilter(&spy);
    EXPECT_EQ(spy.keys, std::vector<int>{Qt::Key_F5});
    EXPECT_EQ(Text(form->stError), "unchanged");

    const std::size_t back = Requests(board->trace).size();
    QTest::keyClick(form->editConsol, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(form->consoleMode, 0);
    ASSERT_TRUE(PumpUntil([&] { return CommandsSince(back) == std::vector<int>{rqBack}; }, 2000));
}

TEST_F(MainWindow, RunControlSendsOneRequestPerChange) {
    auto settle = [] { PumpFor(400); }; // the request goes out and a tick sees the buttons
    settle();
    std::size_t n = Requests(board->trace).size();
    form->btPlay->click();
    settle();
    form->btPlay->click(); // already down: nothing
    settle();
    EXPECT_EQ(CommandsSince(n), std::vector<int>{rqStart});

    n = Requests(board->trace).size();
    form->btStop->click();
    settle();
    form->btPlay->click();
    settle();
    EXPECT_EQ(CommandsSince(n), (std::vector<int>{rqStop, rqStart}));

    n = Requests(board->trace).size();
    form->btStop->click(); // two clicks before the request goes out: one request, for Back
    form->btBack->click();
    settle();
    EXPECT_EQ(CommandsSince(n), std::vector<int>{rqBack});
    EXPECT_EQ(board->emulator.State().runState, BoardStatus::kAtInitialState);
}

TEST_F(MainWindow, MonitorCellsAndLamps) {
    // Driven directly: nothing pumps, so no reply overwrites the block meanwhile.
    ExchangeScheduler& s = form->link;
    s.boardStatus.bytes.fill(0);
    s.boardStatus.bytes[BoardStatus::kPort1] = 0xA5;
    s.boardStatus.bytes[BoardStatus::kPort1 + 6] = 0x00;
    s.boardStatus.bytes[BoardStatus::kStep] = 0xFF;
    s.boardStatus.bytes[BoardStatus::kStep + 1] = 0xFF;
    s.boardStatus.bytes[BoardStatus::kKeys] = 0x21;
    s.boardStatus.bytes[BoardStatus::kRelays] = 0x08;
    s.boardStatus.bytes[BoardStatus::kButtons] = 0x02;
    s.boardStatus.bytes[BoardStatus::kVarA] = 200;
    s.boardStatus.bytes[BoardStatus::kRunState] = BoardStatus::kRunning;
    s.panelRefresh = true;
    form->TmTimer();
    EXPECT_EQ(Text(form->stP[0]), "10100101");
    EXPECT_EQ(Text(form->stPd[0]), "165");
    EXPECT_EQ(Text(form->stP[6]), "00000000");
    EXPECT_EQ(Text(form->stPd[6]), "0");
    EXPECT_EQ(Text(form->stStep), "65535");
    EXPECT_EQ(Text(form->stVarA), "200");
    EXPECT_EQ(Background(form->stKey[0]), colour::clLime);
    EXPECT_EQ(Background(form->stKey[1]), colour::clSilver);
    EXPECT_EQ(Background(form->stKey[5]), colour::clLime);
    EXPECT_EQ(Background(form->stRele[3]), colour::clLime);
    EXPECT_EQ(Background(form->stButton[1]), colour::clLime);
    EXPECT_EQ(Background(form->ledRun), colour::clLime);
    EXPECT_EQ(Background(form->ledBack), colour::clGray);

    // Gate bytes that clear the refresh freeze the cells, not the lamps.
    s.boardStatus.bytes[BoardStatus::kPort1] = 0x01;
    s.boardStatus.bytes[BoardStatus::kRunState] = BoardStatus::kStopped;
    s.panelRefresh = false;
    form->TmTimer();
    EXPECT_EQ(Text(form->stP[0]), "10100101");
    EXPECT_EQ(Background(form->ledRun), colour::clGray);
    EXPECT_EQ(Background(form->ledStop), colour::clLime);
}

TEST_F(MainWindow, LinkIndicatorAndBlink) {
    ExchangeScheduler& s = form->link;
    s.linkWatchdog = 5;
    s.ioCount = 42;
    form->TmTimer();
    EXPECT_EQ(form->stBarPanels[1]->text(), "СВЯЗЬ-ОК  ( I/O count: 000042 )");
    s.ioCount = 1234567;
    form->TmTimer();
    EXPECT_EQ(form->stBarPanels[1]->text(), "СВЯЗЬ-ОК  ( I/O count: 1234567 )");
    EXPECT_FALSE(form->pnControl->isHidden());

    s.linkWatchdog = 0;
    std::vector<QString> shown;
    form->tickCount = 0;
    for (int tick = 1; tick <= 10; ++tick) {
        form->TmTimer();
        shown.push_back(form->stBarPanels[1]->text());
    }
    EXPECT_TRUE(form->pnControl->isHidden());
    // Ticks 1..9 then 0: on from the 5th to the 8th, blank from the 9th.
    EXPECT_EQ(shown[4], "       НЕТ СВЯЗИ !!!    ");
    EXPECT_EQ(shown[7], "       НЕТ СВЯЗИ !!!    ");
    EXPECT_EQ(shown[8], " ");
    EXPECT_EQ(shown[9], " ");
    s.linkWatchdog = 40;
}

TEST_F(MainWindow, ChangeDetectionAndLineCounter) {
    form->edit->setPlainText("пауза");
    form->tickCount = 9;
    form->TmTimer(); // settles the length of this text
    Check("пауза");
    ASSERT_EQ(form->program.imageWordCount, 1);
    form->btSaveToFile->setEnabled(false);

    // Same length: not detected.
    form->edit->setPlainText("паузб");
    form->tickCount = 9;
    form->TmTimer();
    EXPECT_EQ(form->program.imageWordCount, 1);
    EXPECT_EQ(Text(form->stError), "  >>> без ошибок");

    form->edit->setPlainText("пауза+");
    form->tickCount = 9;
    form->TmTimer();
    EXPECT_EQ(Text(form->stError), "программа изменена...");
    EXPECT_EQ(Foreground(form->stError), colour::clBlue);
    EXPECT_EQ(form->program.imageWordCount, 0);
    EXPECT_TRUE(form->btSaveToFile->isEnabled());

    QString twelve;
    for (int i = 0; i < 12; ++i) twelve += "пауза\n";
    twelve.chop(1);
    form->edit->setPlainText(twelve);
    form->edit->moveCursor(QTextCursor::Start);
    form->TmTimer();
    EXPECT_EQ(Text(form->stNumLine), "стр.=  1 /  12");
}

TEST(MainWindowLife, ClosingSavesSettingsAndWritesThePortSettingsBack) {
    RecordingDialogs dialogs;
    SetAppDialogs(&dialogs);
    VirtualBoard board;
    {
        const int fd = ::open(board.DevicePath().c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfsetspeed(&t, B9600);
        ::tcsetattr(fd, TCSANOW, &t);
        ::close(fd);
    }
    ProgramDirectory directory("close", board.DevicePath());
    auto* form = new TMainForm(ProgramEnvironment{directory.Path()});
    ASSERT_TRUE(PumpUntil([&] { return form->link.LinkUp(); }, 3000));
    iniFileData.bgColor = 2;
    form->close();
    EXPECT_FALSE(form->kxcom);
    std::ifstream ini(directory.Path() + "Quorvel.ini", std::ios::binary);
    std::stringstream text;
    text << ini.rdbuf();
    EXPECT_NE(text.str().find("BG_COLOR=2\r\n"), std::string::npos);
    const int fd = ::open(board.DevicePath().c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(fd, &t);
    EXPECT_EQ(::cfgetospeed(&t), B9600);
    ::close(fd);
    delete form;
    EXPECT_TRUE(dialogs.errors.empty());
    SetAppDialogs(nullptr);
}

TEST(MainWindowLife, AMissingImageEndsTheStartUp) {
    ProgramDirectory directory("glyph");
    std::filesystem::remove(directory.Path() + "Res/stop2.bmp");
    try {
        TMainForm form(ProgramEnvironment{directory.Path()});
        FAIL() << "started without Res/stop2.bmp";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + directory.Path() + "Res/stop2.bmp");
    }
}

TEST(MainWindowLife, SettingsThatCannotBeWrittenAtCloseAreReportedAndTheWindowCloses) {
    RecordingDialogs dialogs;
    SetAppDialogs(&dialogs);
    ProgramDirectory directory("unwritable", "/nonexistent/tty");
    auto* form = new TMainForm(ProgramEnvironment{directory.Path()});
    EXPECT_EQ(dialogs.messages, std::vector<QString>{"  Opening port Error: /nonexistent/tty   "});
    EXPECT_EQ(dialogs.beeps, std::vector<BeepKind>{BeepKind::Error});
    std::filesystem::create_directory(directory.Path() + "Quorvel.ini.new");
    form->close();
    EXPECT_EQ(dialogs.errors, std::vector<QString>{QString::fromStdString("Unable to write to " + directory.Path() + "Quorvel.ini")});
    EXPECT_FALSE(form->kxcom);
    delete form;
    SetAppDialogs(nullptr);
}

} // namespace
} // namespace quorvel::test
