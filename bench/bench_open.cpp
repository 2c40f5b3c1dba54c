// Opening the largest program file the window accepts, while the window polls a board on a
// pseudo-terminal: how long the open holds the main thread, and the longest gap between two polls the
// board received around it. Three shapes of a file at the size limit: all empty lines (the most lines),
// lines of 127 characters, and a short command on every line. Runs offscreen.
//   bench_open RES_DIR
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "board/virtual_board.h"
#include "language/program_source.h"
#include "platform/main_thread.h"
#include "protocol/frame.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

using namespace quorvel;

namespace {

// Answers the open dialog with one file and records every message instead of showing it.
struct FileDialogs final : Dialogs {
    void MessageBeep(BeepKind) override {}
    void ShowMessage(const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void ErrorBox(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    void Warning(const QString&, const QString&) override {}
    std::optional<QString> OpenFileName(const FileDialogRequest&) override { return file; }
    std::optional<QString> SaveFileName(const FileDialogRequest&) override { return std::nullopt; }
    SaveChoice AskSaveChanges(const QString&) override { return SaveChoice::Discard; }
    bool AskYesNo(const QString&) override { return false; }
    std::optional<QString> AskText(const QString&, const QString&) override { return std::nullopt; }
    bool ChoosePrinter(QPrinter&) override { return false; }
    std::optional<int> ChooseFromMenu(const QStringList&, const QPoint&) override { return std::nullopt; }
    QString file;
};

// Bytes of a file of exactly the limit made of the line repeated (CR LF after each), padded with LFs.
std::string FileOf(const std::string& line) {
    std::string bytes;
    while (bytes.size() + line.size() + 2 <= kMaxProgramFileBytes) bytes += line + "\r\n";
    bytes.append(kMaxProgramFileBytes - bytes.size(), '\n');
    return bytes;
}

// The longest time between two polls received in the last `window` ms of the trace.
std::int64_t LongestPollGap(const FrameTrace& trace, std::int64_t sinceMs) {
    std::int64_t longest = 0, last = -1;
    for (const TraceEntry& e : trace.Entries()) {
        if (!e.received || e.Code() != rqStatus || e.ms < sinceMs) continue;
        if (last >= 0) longest = std::max(longest, e.ms - last);
        last = e.ms;
    }
    return longest;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_open RES_DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    namespace fs       = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("quorvel-bench-open-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy(argv[1], dir / "Res");
    VirtualBoard board;
    std::ofstream(dir / "Quorvel.ini", std::ios::binary)
        << "[LINK]\r\nPORT_NAME=" << board.DevicePath() << "\r\n";
    FileDialogs dialogs;
    SetAppDialogs(&dialogs);

    auto* form = new TMainForm(ProgramEnvironment{dir.string() + "/"});
    form->show();
    PumpingWait(300, 10, [form] { return form->Link().LinkUp(); });

    const struct {
        const char* shape;
        std::string bytes;
    } files[] = {
        {"empty lines", std::string(kMaxProgramFileBytes, '\n')},
        {"127-character comments", FileOf("//" + std::string(125, '-'))},
        {"short commands", FileOf("\xEF\xE0\xF3\xE7\xE0")}, // "пауза" in CP1251
    };
    std::printf("files of %zu bytes (the limit), opened in the window polling every %d ms:\n",
                kMaxProgramFileBytes, 50);
    for (const auto& f : files) {
        const fs::path path = dir / "program.txt";
        std::ofstream(path, std::ios::binary) << f.bytes;
        dialogs.file = QString::fromStdString(path.string());
        PumpingWait(20, 10, [] { return false; });
        const std::int64_t since = board.trace.Entries().empty() ? 0 : board.trace.Entries().back().ms;
        QElapsedTimer clock;
        clock.start();
        form->btLoadFromFileClick();
        const double openMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        PumpingWait(20, 10, [] { return false; }); // polling goes on after it
        std::printf(
            "  %-24s %7d lines: open held the main thread %6.1f ms; longest gap between polls %lld ms\n",
            f.shape, form->edit->document()->blockCount(), openMs,
            static_cast<long long>(LongestPollGap(board.trace, since)));
        form->btNewClick();
        PumpingWait(20, 10, [] { return false; });
    }
    form->close();
    delete form;
    SetAppDialogs(nullptr);
    fs::remove_all(dir);
    return 0;
}
