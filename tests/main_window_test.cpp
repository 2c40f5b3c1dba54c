// The main window against a board on a pseudo-terminal, a fresh window for every test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/settings.h"
#include "ui/accessibility.h"
#include "ui/command_help_window.h"
#include "ui/console_help_window.h"
#include "ui/event_counter.h"
#include "ui/main_window.h"
#include "ui/step_bar.h"
#include "ui/style.h"
#include "view/command_keys.h"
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

class MainWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(PumpUntil([&] { return Requests(board->trace).size() >= 3; }, 3000));
        startRequests = Requests(board->trace);
        if (const char* shot = std::getenv("QUORVEL_SCREENSHOT")) {
            PumpFor(300);
            form->grab().save(shot);
        }
    }

    // Codes after the first n requests, status polls left out.
    std::vector<int> CommandsSince(std::size_t n) const {
        std::vector<int> all = Requests(board->trace), out;
        for (std::size_t i = n; i < all.size(); ++i)
            if (all[i] != rqStatus) out.push_back(all[i]);
        return out;
    }
    void Check(const QString& program, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        form->edit->setPlainText(program);
        QTest::keyClick(form->edit, Qt::Key_F5, modifiers);
        Settle(form);
    }

    std::vector<int> startRequests;
};

TEST_F(MainWindow, StartsWithBackThenPolls) {
    ASSERT_GE(startRequests.size(), 2u);
    EXPECT_EQ(startRequests[0], rqBack);
    EXPECT_TRUE(std::all_of(startRequests.begin() + 1, startRequests.end(), [](int c) { return c == rqStatus; }));
    EXPECT_EQ(form->stBar->stBarPanels[0]->text(), QString::fromStdString("Порт " + board->DevicePath() + " - ОК"));
    EXPECT_EQ(form->edit->document()->blockCount(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !form->pnControl->isHidden(); }, 1000));
    EXPECT_NE(Text(form->stError), "программа изменена...");
    EXPECT_EQ(form->windowTitle(), "Quorvel VX5-20 v2.0 — прог_0001.txt");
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
        {"пауза\nпорт_9 = вкл", Qt::ShiftModifier, "[стр.  2] ОШИБКА: команда", colour::kErrorText, 0},
        {"// ☺\nпауза", Qt::ControlModifier, "[стр.  1] ОШИБКА: недопустимый символ", colour::kErrorText, 0},
    };
    for (const auto& row : rows) {
        Check(row.program, row.modifiers);
        EXPECT_EQ(Text(form->stError), row.message) << row.program.toStdString();
        EXPECT_EQ(Foreground(form->stError), row.colour) << row.program.toStdString();
        EXPECT_EQ(form->Program().imageWordCount, row.words) << row.program.toStdString();
    }
}

TEST_F(MainWindow, ConsoleModeLetsF5ThroughTakesF1AndF10SendsBack) {
    form->pnControl->btPlay->click();
    const std::size_t seen = Requests(board->trace).size();
    ASSERT_TRUE(PumpUntil([&] { return CommandsSince(seen) == std::vector<int>{rqStart}; }, 2000));

    const std::size_t before = Requests(board->trace).size();
    QTest::keyClick(form->edit, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(form->ConsoleMode(), true);
    EXPECT_FALSE(form->editConsol->isHidden());
    EXPECT_TRUE(form->edit->isHidden());
    EXPECT_TRUE(form->pnControl->btBack->isChecked());
    ASSERT_TRUE(PumpUntil([&] { return CommandsSince(before) == std::vector<int>{rqBack}; }, 2000));

    KeySpy spy;
    form->editConsol->installEventFilter(&spy);
    form->stError->setText("unchanged");
    QTest::keyClick(form->editConsol, Qt::Key_F5);
    Settle(form);
    form->editConsol->removeEventFilter(&spy);
    EXPECT_EQ(spy.keys, std::vector<int>{Qt::Key_F5});
    EXPECT_EQ(Text(form->stError), "unchanged");

    // F1 does what the help button does in this mode, as its hint says: the console's help, on and off.
    QTest::keyClick(form->editConsol, Qt::Key_F1);
    EXPECT_TRUE(form->ConsoleHelp().isVisible());
    EXPECT_FALSE(form->CommandHelp().isVisible());
    QTest::keyClick(form->editConsol, Qt::Key_F1);
    EXPECT_FALSE(form->ConsoleHelp().isVisible());

    const std::size_t back = Requests(board->trace).size();
    QTest::keyClick(form->editConsol, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(form->ConsoleMode(), false);
    ASSERT_TRUE(PumpUntil([&] { return CommandsSince(back) == std::vector<int>{rqBack}; }, 2000));
}

TEST_F(MainWindow, RunControlSendsOneRequestPerChange) {
    auto settle = [] { PumpFor(400); }; // the request goes out and a tick sees the buttons
    settle();
    std::size_t n = Requests(board->trace).size();
    form->pnControl->btPlay->click();
    settle();
    form->pnControl->btPlay->click(); // already down: nothing
    settle();
    EXPECT_EQ(CommandsSince(n), std::vector<int>{rqStart});

    n = Requests(board->trace).size();
    form->pnControl->btStop->click();
    settle();
    form->pnControl->btPlay->click();
    settle();
    EXPECT_EQ(CommandsSince(n), (std::vector<int>{rqStop, rqStart}));

    n = Requests(board->trace).size();
    form->pnControl->btStop->click(); // two clicks before the request goes out: one request, for Back
    form->pnControl->btBack->click();
    settle();
    EXPECT_EQ(CommandsSince(n), std::vector<int>{rqBack});
    EXPECT_EQ(board->emulator.State().runState, BoardStatus::kAtInitialState);
}

TEST_F(MainWindow, MonitorCellsAndLamps) {
    // A status reply handed to the link directly; nothing pumps, so no reply of the board overwrites it.
    auto show = [&](const BoardStatus& status) {
        std::vector<std::uint8_t> reply(FrameSize(BoardStatus::kSize));
        EncodeFrame(reply, 0x61, rqStatus, 0, status.bytes);
        form->Link().HandleReply(reply);
        form->TmTimer();
    };
    BoardStatus status;
    status.bytes[BoardStatus::kPort1] = 0xA5;
    status.bytes[BoardStatus::kPort1 + 6] = 0x00;
    status.bytes[BoardStatus::kStep] = 0xFF;
    status.bytes[BoardStatus::kStep + 1] = 0xFF;
    status.bytes[BoardStatus::kKeys] = 0x21;
    status.bytes[BoardStatus::kRelays] = 0x08;
    status.bytes[BoardStatus::kButtons] = 0x02;
    status.bytes[BoardStatus::kVarA] = 200;
    status.bytes[BoardStatus::kRunState] = BoardStatus::kRunning;
    show(status);
    EXPECT_EQ(Text(form->pnControl->stP[0]), "10100101");
    EXPECT_EQ(Text(form->pnControl->stPd[0]), "165");
    EXPECT_EQ(Text(form->pnControl->stP[6]), "00000000");
    EXPECT_EQ(Text(form->pnControl->stPd[6]), "0");
    // The digits run from bit 7 down, while a program writes line 1 first: each cell says its order.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(form->pnControl->stP[i]->toolTip(), QStringLiteral("порт_%1: линии 8 … 1").arg(i + 1)) << i;
    EXPECT_EQ(Text(form->pnControl->stStep), "65535");
    EXPECT_EQ(Text(form->pnControl->stVarA), "200");
    EXPECT_EQ(Background(form->pnControl->stKey[0]), colour::clLime);
    EXPECT_EQ(Background(form->pnControl->stKey[1]), colour::clSilver);
    EXPECT_EQ(Background(form->pnControl->stKey[5]), colour::clLime);
    EXPECT_EQ(Background(form->pnControl->stRele[3]), colour::clLime);
    EXPECT_EQ(Background(form->pnControl->stButton[1]), colour::clLime);
    EXPECT_EQ(Background(form->pnControl->ledRun), colour::clLime);
    EXPECT_EQ(Background(form->pnControl->ledBack), colour::clSilver);
    // Not by colour alone: an unlit lamp is an outline, a lit one a filled bar; a lit cell's caption bold.
    EXPECT_EQ(form->pnControl->ledBack->frameShape(), QFrame::Box);
    EXPECT_EQ(form->pnControl->ledRun->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(form->pnControl->stKey[0]->font().bold());
    EXPECT_FALSE(form->pnControl->stKey[1]->font().bold());
    // What a screen reader reads: each cell's caption with its value or state.
    const std::pair<QLabel*, const char*> names[] = {
        {form->pnControl->stPd[0], "порт_1: 165"},       {form->pnControl->stP[0], "порт_1, линии 8…1: 10100101"},
        {form->pnControl->stStep, "шаг: 65535"},         {form->pnControl->stVarA, "А: 200"},
        {form->pnControl->stKey[0], "ключ_1: вкл"},      {form->pnControl->stKey[1], "ключ_2: выкл"},
        {form->pnControl->stRele[3], "реле_4: вкл"},     {form->pnControl->stButton[1], "кн_2: нажата"},
        {form->pnControl->stButton[0], "кн_1: отпущена"}};
    for (const auto& [cell, name] : names) EXPECT_EQ(cell->accessibleName(), QString::fromUtf8(name)) << name;

    // Gate bytes that clear the refresh freeze the cells, not the lamps.
    status.bytes[BoardStatus::kPort1] = 0x01;
    status.bytes[BoardStatus::kRunState] = BoardStatus::kStopped;
    status.bytes[BoardStatus::kGateB] = 5;
    show(status);
    EXPECT_EQ(Text(form->pnControl->stP[0]), "10100101");
    EXPECT_EQ(Background(form->pnControl->ledRun), colour::clSilver);
    EXPECT_EQ(Background(form->pnControl->ledStop), colour::clLime);
}

TEST(LinkIndicator, TextWhileTheLinkIsUp) {
    EXPECT_EQ(LinkUpText(42), "СВЯЗЬ-ОК  ( I/O count: 000042 )");
    EXPECT_EQ(LinkUpText(999999), "СВЯЗЬ-ОК  ( I/O count: 999999 )");
    EXPECT_EQ(LinkUpText(1234567), "СВЯЗЬ-ОК  ( I/O count: 1234567 )");
}

TEST_F(MainWindow, LinkIndicatorAndBlink) {
    form->TmTimer();
    EXPECT_EQ(form->stBar->stBarPanels[1]->text(), LinkUpText(form->Link().IoCount()));
    EXPECT_FALSE(form->pnControl->isHidden());

    // A silent board: the watchdog runs out within 40 cycles.
    board->emulator.SetFaults({.silent = true});
    ASSERT_TRUE(PumpUntil([&] { return !form->Link().LinkUp(); }, 5000));
    // Ticks driven here, ten in a row: the text shows on four ticks in a row and is blank on six.
    for (int tick = 0; tick < 10; ++tick) form->TmTimer(); // both texts have been written once
    std::vector<bool> cycle;
    for (int tick = 0; tick < 10; ++tick) {
        form->TmTimer();
        const QString text = form->stBar->stBarPanels[1]->text();
        cycle.push_back(text == "       НЕТ СВЯЗИ !!!    ");
        EXPECT_TRUE(cycle.back() || text == " ") << "tick " << tick << ": " << text.toStdString();
    }
    EXPECT_TRUE(form->pnControl->isHidden());
    EXPECT_EQ(std::count(cycle.begin(), cycle.end(), true), 4);
    int changes = 0; // on and off once each per ten ticks
    for (std::size_t i = 0; i < cycle.size(); ++i) changes += cycle[i] != cycle[(i + 1) % cycle.size()];
    EXPECT_EQ(changes, 2);
}

// A port that does not open: the link shows as down at once (the board's last answers say nothing of
// now), run control and the upload are out of reach, and the link is up again only on a reply.
TEST_F(MainWindow, APortThatDoesNotOpenShowsTheLinkDown) {
    form->TmTimer();
    ASSERT_FALSE(form->pnControl->isHidden());
    form->edit->setPlainText("пауза");
    quorvel::test::Check(form);

    OpenPort(form, "/nonexistent/ttyUSB7");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(form->Link().LinkUp());
    // As for a silent board: the indicator blinks "НЕТ СВЯЗИ" from its next blink on.
    for (int tick = 0; tick < 10; ++tick) form->TmTimer();
    for (int tick = 0; tick < 10; ++tick) {
        form->TmTimer();
        const QString text = form->stBar->stBarPanels[1]->text();
        EXPECT_TRUE(text == "       НЕТ СВЯЗИ !!!    " || text == " ") << "tick " << tick << ": " << text.toStdString();
    }
    EXPECT_TRUE(form->pnControl->isHidden());
    const std::size_t seen = Requests(board->trace).size();
    QTest::keyClick(form->edit, Qt::Key_F6);
    dialogs.Clear();
    Send(form);
    EXPECT_EQ(dialogs.messages, std::vector<QString>{"Проверь связь с платой и повтори загрузку!"});
    EXPECT_EQ(Requests(board->trace).size(), seen);

    OpenPort(form, board->DevicePath());
    EXPECT_EQ(Text(form->stBar->stBarPanels[0]), QString::fromStdString("Порт " + board->DevicePath() + " - ОК"));
    ASSERT_TRUE(PumpUntil([&] { return form->Link().LinkUp(); }, 2000));
    ASSERT_TRUE(PumpUntil([&] { return !form->pnControl->isHidden(); }, 1000));
}

// The message field keeps only what still holds: an upload's outcome goes once another board answers
// on the port (it holds no program of ours), the program's words once the console replaces the editor.
TEST_F(MainWindow, WhatNoLongerHoldsLeavesTheMessageField) {
    ASSERT_TRUE(PumpUntil([&] { return form->Link().LinkUp(); }, 3000));
    form->edit->setPlainText("порт_1 = вкл");
    quorvel::test::Check(form);
    Send(form);
    ASSERT_EQ(form->stError->text(), "загрузка программы...ОК");
    OpenPort(form, board->DevicePath());
    EXPECT_EQ(form->stError->text(), "");

    form->edit->setPlainText("порт_9 = вкл");
    quorvel::test::Check(form);
    ASSERT_TRUE(form->stError->text().contains("ОШИБКА")) << form->stError->text().toStdString();
    OpenPort(form, board->DevicePath());
    EXPECT_TRUE(form->stError->text().contains("ОШИБКА")) << "the check still holds on any board";
    QTest::keyClick(form->edit, Qt::Key_F10);
    ASSERT_TRUE(form->ConsoleMode());
    EXPECT_EQ(form->stError->text(), "");
    QTest::keyClick(form->editConsol, Qt::Key_F10);
}

// The port opens once the window is on the screen; until then the status bar says it is being opened.
TEST_F(MainWindow, FromTheFirstPaintThePortIsBeingOpened) {
    ProgramDirectory other("first-paint", "/dev/ttyUSB7");
    TMainForm starting(ProgramEnvironment{other.Path()});
    EXPECT_EQ(Text(starting.stBar->stBarPanels[0]), "Порт /dev/ttyUSB7 - открываю...");
    EXPECT_FALSE(Text(starting.stBar->stBarPanels[2]).trimmed().isEmpty()); // the clock
}

// The port's state is what matters: a long name gives way in its middle, the state never; the whole
// text is the panel's tooltip.
TEST_F(MainWindow, ThePortPanelShortensTheNameNeverTheState) {
    const struct {
        std::string name;
        PortState state;
    } rows[] = {
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", PortState::Failed},
        {"/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", PortState::Open},
        {"/dev/ttyUSB7", PortState::Opening},
        {"COM1", PortState::Open},
        {"", PortState::Failed},
    };
    const QLabel* panel = form->stBar->stBarPanels[0];
    for (const auto& row : rows) {
        form->ShowPortState(row.name, row.state);
        const QString whole = PortStateText(QString::fromStdString(row.name), row.state);
        const QString state = PortStateText(QString(), row.state).mid(QStringLiteral("Порт ").size());
        EXPECT_TRUE(panel->text().startsWith("Порт ")) << row.name;
        EXPECT_TRUE(panel->text().endsWith(state)) << row.name;
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()), panel->contentsRect().width()) << row.name;
        EXPECT_EQ(panel->toolTip(), whole) << row.name;
        const bool fits = panel->fontMetrics().horizontalAdvance(whole + "x") <= panel->contentsRect().width();
        if (fits) {
            EXPECT_EQ(panel->text(), whole) << row.name;
        }
    }
    EXPECT_EQ(PortStateText("COM1", PortState::Open), "Порт COM1 - ОК");
    EXPECT_EQ(PortStateText("COM1", PortState::Failed), "Порт COM1 - ошибка");
}

// Idle with the link up: the link's panel repaints with the tick, alone; the clock once a second; the
// monitor of a board that stands still repaints nothing, and nothing asks the status bar to lay out.
TEST_F(MainWindow, IdleTicksRepaintTheLinkPanelAlone) {
    ASSERT_TRUE(PumpUntil([&] { return !form->pnControl->isHidden(); }, 1000));
    PumpFor(300);
    EventCounter counter;
    PumpFor(2000);
    QWidget* statusBar = form->stBar->stBarPanels[1]->parentWidget();
    EXPECT_GE(counter.Of(form->stBar->stBarPanels[1]).paints, 10);
    EXPECT_GE(counter.Of(form->stBar->stBarPanels[2]).paints, 1);
    EXPECT_LE(counter.Of(form->stBar->stBarPanels[2]).paints, 3);
    const struct {
        const char* name;
        const QWidget* widget;
    } still[] = {{"port panel", form->stBar->stBarPanels[0]}, {"status bar", statusBar}, {"main window", form},
                 {"monitor", form->pnControl},        {"step", form->pnControl->stStep},     {"порт_1", form->pnControl->stP[0]},
                 {"А", form->pnControl->stVarA},                 {"lamp", form->pnControl->ledBack}};
    for (const auto& w : still) EXPECT_EQ(counter.Of(w.widget).paints, 0) << w.name;
    int layoutRequests = 0;
    for (const EventCounter::Counts& c : counter.ByWidget()) layoutRequests += c.layoutRequests;
    EXPECT_EQ(counter.Of(statusBar).layoutRequests, 0);
    EXPECT_EQ(layoutRequests, 0);
}

TEST_F(MainWindow, ChangeDetectionAndLineCounter) {
    // A character replaced by another of the same length is a change: the image goes, Save comes.
    Check("порт_1 = 10000000");
    ASSERT_EQ(form->Program().imageWordCount, 1);
    form->btSaveToFile->setEnabled(false);
    form->CheckTextChange();
    EXPECT_EQ(Text(form->stError), "  >>> без ошибок");
    form->edit->setPlainText("порт_1 = 00000001");
    form->CheckTextChange();
    EXPECT_EQ(Text(form->stError), "программа изменена...");
    EXPECT_EQ(Foreground(form->stError), colour::clBlue);
    EXPECT_EQ(form->Program().imageWordCount, 0);
    EXPECT_TRUE(form->btSaveToFile->isEnabled());
    EXPECT_TRUE(form->HasUnsavedChanges()) << "a check never clears the unsaved mark";

    // Within the second before the change test, F8 itself sees the edit.
    Check("пауза");
    form->edit->setPlainText("пауза+");
    Send(form);
    EXPECT_EQ(dialogs.messages, std::vector<QString>{"Проверь программу и повтори загрузку!"});

    QString twelve;
    for (int i = 0; i < 12; ++i) twelve += "пауза\n";
    twelve.chop(1);
    form->edit->setPlainText(twelve);
    form->edit->moveCursor(QTextCursor::Start);
    form->TmTimer();
    EXPECT_EQ(Text(form->stNumLine), "стр.=  1 /  12");
}

// What the check read is what the image stands for: typing just before F5 does not void the image a
// second later (the once-a-second change test used to count it, and an upload then sent no words).
TEST_F(MainWindow, TheCheckedTextIsTheBaselineOfTheChangeTest) {
    Check("порт_1 = вкл\nпауза");
    ASSERT_EQ(form->Program().imageWordCount, 2);
    PumpFor(1200); // at least one change test
    EXPECT_EQ(form->Program().imageWordCount, 2);
    EXPECT_EQ(Text(form->stError), "  >>> без ошибок");
    Send(form);
    EXPECT_EQ(Text(form->stError), "загрузка программы...ОК");
    EXPECT_EQ(board->emulator.Program(), (std::vector<CommandWord>{0x21FF, 0x4201}));
}

// A command key acts on its press alone: not on the auto-repeats of a key held down, not on presses that
// waited in the queue while the check paused, and not while a modal dialog of the program is open.
TEST_F(MainWindow, CommandKeysActOnAPressAlone) {
    auto key = [](int code, bool autoRepeat, const QString& text = {}) {
        return new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, text, autoRepeat);
    };
    auto send = [&](QWidget* to, int code, bool autoRepeat) {
        std::unique_ptr<QKeyEvent> event(key(code, autoRepeat));
        QApplication::sendEvent(to, event.get());
    };
    send(form->edit, Qt::Key_F8, true);
    send(form->edit, Qt::Key_F5, true);
    send(form->edit, Qt::Key_F1, true);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_NE(Text(form->stError), "  >>> без ошибок");
    EXPECT_FALSE(form->CommandHelp().isVisible());
    send(form->edit, Qt::Key_F8, false);
    EXPECT_EQ(dialogs.messages, std::vector<QString>{"Проверь программу и повтори загрузку!"});

    // Pressed during the check's pause: F5 and F8 are dropped, the typed letter goes in.
    form->edit->setPlainText("пауза");
    form->edit->moveCursor(QTextCursor::End);
    dialogs.Clear();
    QCoreApplication::postEvent(form->edit, key(Qt::Key_F5, false));
    QCoreApplication::postEvent(form->edit, key(Qt::Key_F8, false));
    QCoreApplication::postEvent(form->edit, key(Qt::Key_Plus, false, "+"));
    quorvel::test::Check(form);
    EXPECT_EQ(Text(form->stError), "  >>> без ошибок");
    EXPECT_EQ(form->edit->toPlainText(), "пауза+");
    PumpFor(200);
    EXPECT_TRUE(dialogs.messages.empty()) << "an F8 from the queue started an upload";
    EXPECT_EQ(Text(form->stError), "  >>> без ошибок") << "an F5 from the queue checked again";

    // A modal dialog of the program has the keys.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        shown = true;
        send(modal, Qt::Key_F8, false);
        send(modal, Qt::Key_F1, false);
        static_cast<QDialog*>(modal)->reject();
    });
    QDialog dialog(form);
    dialog.exec();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(form->CommandHelp().isVisible());
}

// A button's hint names the key that does what the button does, as the command table has it (a reader
// takes the hint's key as the button's key binding): a key moved in the table moves in the hint too.
TEST_F(MainWindow, ButtonHintsNameTheCommandTablesKeys) {
    const struct {
        const char* command;
        const QWidget* button;
    } rows[] = {{"help", form->btHelp},
                {"check", form->btCheck},
                {"upload", form->btSend},
                {"run", form->btRun},
                {"new", form->btNew},
                {"open", form->btLoadFromFile},
                {"examples", form->btExamples},
                {"save", form->btSaveToFile},
                {"print", form->btPrintFile},
                {"timeline", form->btTimeline},
                {"play", form->pnControl->btPlay},
                {"stop", form->pnControl->btStop},
                {"back", form->pnControl->btBack},
                {"step", form->stepBar->btStep},
                {"runToCursor", form->stepBar->btRunToCursor},
                {"openTask", form->btTask}};
    for (const auto& row : rows)
        EXPECT_EQ(HintKey(row.button->toolTip()).toStdString(), KeyLabel(WindowKey(row.command))) << row.command;
}

TEST_F(MainWindow, TheStatusBarTextsFitTheirPanels) {
    form->stBar->ShowClock();
    const QLabel* clock = form->stBar->stBarPanels[2];
    EXPECT_LE(clock->fontMetrics().horizontalAdvance(clock->text()), clock->contentsRect().width()) << Text(clock).toStdString();
    const QLabel* linkPanel = form->stBar->stBarPanels[1];
    for (const QString& text : {LinkUpText(999999), QStringLiteral("       НЕТ СВЯЗИ !!!    ")})
        EXPECT_LE(linkPanel->fontMetrics().horizontalAdvance(text), linkPanel->contentsRect().width()) << text.toStdString();
    form->ShowPortState("/dev/ttyUSB0", PortState::Opening);
    EXPECT_EQ(Text(form->stBar->stBarPanels[0]), "Порт /dev/ttyUSB0 - открываю...");
    EXPECT_EQ(form->stBar->stBarPanels[0]->width() + form->stBar->stBarPanels[1]->width() + clock->width(), form->width());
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
    form->show();
    ASSERT_TRUE(PumpUntil([&] { return form->Link().LinkUp(); }, 5000));
    INI_FILE_DATA settings = iniFileData;
    settings.bgColor = 2;
    SetSettings(settings);
    CloseWindow(form);
    EXPECT_FALSE(form->PortOwnerAlive());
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
    form->show();
    ASSERT_TRUE(PumpUntil([&] { return form->LinkStarted(); }, 5000));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The port owner's text, then why the port will not open.
    EXPECT_TRUE(dialogs.messages[0].startsWith("  Opening port Error: /nonexistent/tty   \nТакого устройства нет"))
        << dialogs.messages[0].toStdString();
    EXPECT_EQ(dialogs.beeps, std::vector<BeepKind>{BeepKind::Error});
    std::filesystem::create_directory(directory.Path() + "Quorvel.ini.new");
    CloseWindow(form);
    EXPECT_EQ(dialogs.errors, std::vector<QString>{QString::fromStdString("Unable to write to " + directory.Path() + "Quorvel.ini")});
    EXPECT_FALSE(form->PortOwnerAlive());
    delete form;
    SetAppDialogs(nullptr);
}

// The settings file as a symbolic link to a file elsewhere: the close writes that file, and the
// link is still a link afterwards.
TEST(MainWindowLife, TheSettingsLinkSurvivesAClose) {
    RecordingDialogs dialogs;
    SetAppDialogs(&dialogs);
    VirtualBoard board;
    ProgramDirectory directory("ini-link");
    const std::string link = directory.Path() + "Quorvel.ini", target = directory.Path() + "conf/quorvel.ini";
    std::filesystem::create_directories(directory.Path() + "conf");
    std::ofstream(target, std::ios::binary) << "[LINK]\r\nPORT_NAME=" << board.DevicePath() << "\r\n";
    std::filesystem::create_symlink("conf/quorvel.ini", link);
    auto* form = new TMainForm(ProgramEnvironment{directory.Path()});
    form->show();
    EXPECT_TRUE(PumpUntil([&] { return form->Link().LinkUp(); }, 5000));
    CloseWindow(form);
    delete form;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::ifstream ini(target, std::ios::binary);
    std::stringstream text;
    text << ini.rdbuf();
    EXPECT_NE(text.str().find("BG_COLOR=0\r\n"), std::string::npos) << text.str();
    EXPECT_TRUE(dialogs.errors.empty());
    SetAppDialogs(nullptr);
}

// The program itself, sent SIGTERM while a start-up box waits: the box closes, the program ends in
// order with exit code 0 (a box from the window's construction lets the start-up finish and the
// closing order run, which writes the settings). Signals repeat until it ends, so one sent before
// the box is up does not leave the test waiting; the bound is loose for a loaded machine.
TEST(MainWindowLife, ASignalDuringAStartUpBoxEndsTheProgramInOrder) {
    const struct {
        const char* what;
        const char* missingImage; // nothing: all images there
        const char* port;
        bool closingOrderRuns;
    } rows[] = {
        {"a missing image", "Res/play1.bmp", "VIRTUAL", false},
        {"a port that cannot be opened", nullptr, "/nonexistent/tty", true},
    };
    for (const auto& row : rows) {
        ProgramDirectory directory(std::string("signal-") + (row.missingImage ? "image" : "port"), row.port);
        std::filesystem::copy_file(QUORVEL_PROGRAM_PATH, directory.Path() + "quorvel");
        if (row.missingImage) std::filesystem::remove(directory.Path() + row.missingImage);
        // A copy of its own: another copy running elsewhere on the machine must not make it a second one.
        const std::string runtime = directory.Path() + "run";
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            ::execl((directory.Path() + "quorvel").c_str(), "quorvel", nullptr);
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        ::usleep(1'500'000);
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(15)) {
            ::kill(pid, SIGTERM);
            ::usleep(500'000);
        }
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << row.what << ": still running after SIGTERM";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << row.what << ": " << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "exit " + std::to_string(WEXITSTATUS(status)));
        std::ifstream ini(directory.Path() + "Quorvel.ini", std::ios::binary);
        std::stringstream text;
        text << ini.rdbuf();
        EXPECT_EQ(text.str().find("BG_COLOR=") != std::string::npos, row.closingOrderRuns) << row.what << "\n" << text.str();
    }
}

} // namespace
// A hint's words name a button for a screen reader; its key is the key binding.
TEST(Hints, WordsAndKey) {
    const struct {
        const char *hint, *words, *key;
    } rows[] = {{"проверить программу ( F5 )", "проверить программу", "F5"},
                {"загрузить программу в плату ( F8 ) ", "загрузить программу в плату", "F8"},
                {"новый... ( Ctrl+N )", "новый...", "Ctrl+N"},
                {"нажать и держать (клавиша 1)", "нажать и держать", "1"},
                {"настройки", "настройки", ""}};
    for (const auto& row : rows) {
        EXPECT_EQ(HintWords(QString::fromUtf8(row.hint)), QString::fromUtf8(row.words)) << row.hint;
        EXPECT_EQ(HintKey(QString::fromUtf8(row.hint)), QString::fromUtf8(row.key)) << row.hint;
    }
}

// Ctrl+plus and Ctrl+minus step the editor's and the console's text through the sizes, Ctrl+0 goes
// back; the size is the settings' at once. Ctrl+Tab leaves the editor, whose Tab is text.
TEST_F(MainWindow, TextSizeKeysAndCtrlTab) {
    const auto press = [&](QWidget* to, int code, Qt::KeyboardModifiers mods) {
        QKeyEvent event(QEvent::KeyPress, code, mods);
        QApplication::sendEvent(to, &event);
    };
    const struct {
        int key;
        int zoom, editorPx, consolePx;
    } rows[] = {{Qt::Key_Plus, 110, 18, 17},  {Qt::Key_Equal, 125, 20, 19}, {Qt::Key_Minus, 110, 18, 17},
                {Qt::Key_0, 100, 16, 15},     {Qt::Key_Minus, 90, 14, 14},  {Qt::Key_Minus, 80, 13, 12},
                {Qt::Key_Minus, 80, 13, 12}};
    for (const auto& row : rows) {
        press(form->edit, row.key, Qt::ControlModifier);
        EXPECT_EQ(iniFileData.textZoom, row.zoom) << row.key;
        EXPECT_EQ(form->edit->font().pixelSize(), row.editorPx) << row.key;
        EXPECT_EQ(form->editConsol->font().pixelSize(), row.consolePx) << row.key;
    }
    press(form->edit, Qt::Key_0, Qt::ControlModifier);

    // The caret's line stays in view as the text grows: a failed check's line is not scrolled away.
    QStringList lines;
    for (int i = 1; i <= 200; ++i) lines << QStringLiteral("пауза // %1").arg(i);
    lines[149] = QStringLiteral("порт_9 = вкл");
    form->edit->setPlainText(lines.join('\n'));
    quorvel::test::Check(form);
    ASSERT_EQ(form->edit->CaretLine(), 150);
    const auto caretInView = [&] {
        return form->edit->viewport()->rect().contains(form->edit->cursorRect());
    };
    ASSERT_TRUE(caretInView());
    for (const int key : {Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_0}) {
        press(form->edit, key, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_TRUE(caretInView()) << "after " << key << " at " << iniFileData.textZoom << " %";
    }

    form->activateWindow();
    form->edit->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return form->edit->hasFocus(); }, 2000));
    press(form->edit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(form->edit->hasFocus());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->window(), form); // on to the next control, in the window
}

// Tab goes round the window in one order, from the tool bar through the editor, the step bar, the
// monitor and run control, and back to the tool bar; a control Tab skips (the hidden console) is left
// out of what it reaches.
TEST_F(MainWindow, TabGoesRoundTheWindowInItsOrder) {
    const std::vector<QString> expected = {
        "новый...", "открыть файл с программой", "открыть пример", "записать программу в файл",
        "распечатать программу", "временная диаграмма", "настройки", "справка", "открыть задание", "проверить программу",
        "проверить, загрузить и запустить", "Поделиться", "загрузить программу в плату", "программа", "Шаг", "До курсора",
        "Медленно", "шаг", "Старт", "Стоп",
        "в Исходное"};
    const auto name = [](QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        const QString text         = face ? face->text(QAccessible::Name) : QString();
        return text.section(':', 0, 0);
    };
    // The monitor and run control show once the link is up.
    ASSERT_TRUE(PumpUntil([&] { return form->pnControl->isVisible(); }, 5000));
    std::vector<QString> went;
    QWidget* widget = form->btNew;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(form) && widget->window() == form)
            went.push_back(name(widget));
        widget = widget->nextInFocusChain();
    } while (widget != form->btNew && went.size() <= expected.size());
    EXPECT_EQ(went, expected);
}

} // namespace quorvel::test
