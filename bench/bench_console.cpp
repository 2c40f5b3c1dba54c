// The main window against a board on a pseudo-terminal: time from Enter to the outcome line of a
// direct command (50 of them), and the whole upload of a 1000-word program from F8 to the green
// message. Runs offscreen in a temporary program directory. The keys go the way a user's do, through
// the window's key handling, which exists once the window has started its link; a run that did not get
// there, a command without its " OK" or an upload that did not end in "загрузка программы...ОК" is a
// failed run: it says why and exits with 1, printing no figure.
//   bench_console DEVICE RES_DIR
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/event_loop_qt.h"
#include "platform/main_thread.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

using namespace quorvel;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_console DEVICE RES_DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window's timers and the link's hand-offs run in Qt's event loop, as in the program.
    const QtMainLoopScope mainLoop;
    namespace fs       = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("quorvel-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy(argv[2], dir / "Res");
    std::ofstream(dir / "Quorvel.ini", std::ios::binary) << "[LINK]\r\nPORT_NAME=" << argv[1] << "\r\n";

    auto* form = new TMainForm(ProgramEnvironment{dir.string() + "/"});
    form->show();
    const auto fail = [&](const char* why) {
        std::fprintf(stderr, "bench_console: %s\n", why);
        form->edit->clear();
        form->close();
        delete form;
        fs::remove_all(dir);
        return 1;
    };
    // The port opens once the window is on the screen (about 1.7 s of the port owner's waits).
    PumpingWait(1000, 10, [form] { return form->LinkStarted(); }); // up to 10 s
    if (!form->LinkStarted()) return fail("the link did not start");
    PumpingWait(500, 10, [form] { return form->Link().LinkUp(); });
    if (!form->Link().LinkUp()) return fail("the board does not answer");
    PumpingWait(50, 10, [] { return false; });

    // Console.
    QTest::keyClick(form->edit, Qt::Key_F10);
    if (!form->ConsoleMode()) return fail("F10 did not show the console");
    PumpingWait(50, 10, [] { return false; });
    int unexpected = 0;
    std::vector<double> ms;
    for (int i = 0; i < 50; ++i) {
        form->editConsol->moveCursor(QTextCursor::End);
        form->editConsol->insertPlainText(i % 2 ? "порт_1 = вкл" : "порт_1 = выкл");
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(form->editConsol, Qt::Key_Return);
        // The command is the session's operation: its outcome line is written when the board answered.
        PumpingWait(1000, 1, [form] { return !form->ProgramBusy(); });
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        const QString outcome = form->editConsol->document()->lastBlock().previous().text();
        if (!outcome.endsWith(" OK")) {
            std::fprintf(stderr, "unexpected: %s\n", outcome.toStdString().c_str());
            ++unexpected;
        }
        // A user types between commands, at no fixed moment of the link's 50 ms cycle: the pauses
        // differ by 10 ms, so the Enters fall evenly over the cycle instead of at one point of it.
        PumpingWait(10 + i % 5, 10, [] { return false; });
    }
    if (unexpected > 0) return fail("console commands without their OK");
    std::sort(ms.begin(), ms.end());
    std::printf("console, Enter to outcome line: median %.1f ms, p95 %.1f ms (%zu commands)\n",
                ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.size());
    QTest::keyClick(form->editConsol, Qt::Key_F10);
    PumpingWait(50, 10, [] { return false; });

    // Upload of 1000 words.
    QStringList program;
    for (int i = 0; i < 1000; ++i) program << QStringLiteral("порт_1 = вкл");
    form->edit->setPlainText(program.join('\n'));
    form->btCheckClick();
    PumpingWait(300, 10, [form] { return !form->ProgramBusy(); });
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(form->edit, Qt::Key_F8);
    PumpingWait(3000, 1, [form] { return !form->ProgramBusy(); });
    const double uploadMs   = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const double transferMs = (8.0 + 2000 + 2) * 10 / 57600 * 1000;
    if (form->stError->text() != QStringLiteral("загрузка программы...ОК")) {
        std::fprintf(stderr, "upload ended in \"%s\"\n", form->stError->text().toStdString().c_str());
        return fail("the upload did not load the program");
    }
    std::printf(
        "upload of 1000 words, F8 to \"%s\": %.0f ms (fixed waits 900 ms + transfer at 57600 baud %.0f ms "
        "+ six 50 ms cycles = %.0f ms allowed)\n",
        form->stError->text().toStdString().c_str(), uploadMs, transferMs, 900 + transferMs + 300);
    form->edit->clear(); // the program typed here is not worth the question whether to save it
    form->close();
    delete form;
    fs::remove_all(dir);
    return 0;
}
