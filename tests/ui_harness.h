// Window tests: recorded dialogs, a program directory of its own (Res/ copied in, Quorvel.ini written)
// and a board on a pseudo-terminal to talk to.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <QPrinter>
#include <QString>
#include <functional>
#include <utility>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "link_harness.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

// Readable failures for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace quorvel::test {

struct RecordingDialogs : Dialogs {
    void MessageBeep(BeepKind kind) override { beeps.push_back(kind); }
    std::optional<QString> OpenFileName(const FileDialogRequest& request) override { return Answer(request); }
    std::optional<QString> SaveFileName(const FileDialogRequest& request) override { return Answer(request); }
    bool ChoosePrinter(QPrinter& printer) override {
        printerFile = printer.outputFileName();
        if (printToPdf.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printToPdf);
        return true;
    }
    std::optional<int> ChooseFromMenu(const QStringList& items, const QPoint&) override {
        menus.push_back(items);
        if (whileMenuOpen) std::exchange(whileMenuOpen, nullptr)();
        return std::exchange(nextMenuChoice, std::nullopt);
    }
    std::optional<QString> Answer(const FileDialogRequest& request) {
        fileRequests.push_back(request);
        return std::exchange(nextFile, std::nullopt);
    }
    SaveChoice AskSaveChanges(const QString& question) override {
        questions.push_back(question);
        return saveChoice;
    }
    bool AskYesNo(const QString& question) override {
        questions.push_back(question);
        return yes;
    }
    std::optional<QString> AskText(const QString& question, const QString& text) override {
        questions.push_back(question + "|" + text);
        return std::exchange(nextText, std::nullopt);
    }
    void ShowMessage(const QString& text) override { messages.push_back(text); }
    void ErrorBox(const QString& text) override { errors.push_back(text); }
    void Warning(const QString& caption, const QString& text) override { warnings.push_back(caption + "|" + text); }
    void Clear() { *this = RecordingDialogs{}; }

    std::vector<BeepKind> beeps;
    std::vector<QString> messages, errors, warnings, questions;
    SaveChoice saveChoice = SaveChoice::Cancel; // the answer to "save the changes?"
    bool yes = false;                           // the answer to a yes-or-no question
    std::optional<QString> nextText;            // the next question for a text's answer; nothing is Cancel
    std::vector<FileDialogRequest> fileRequests;
    std::optional<QString> nextFile; // the next file dialog's answer; nothing is Cancel
    QString printToPdf;              // the print dialog prints to this PDF; empty is Cancel
    QString printerFile;             // the output file the print dialog was given
    std::vector<QStringList> menus;  // the items of every menu shown
    std::optional<int> nextMenuChoice; // the next menu's answer; nothing closes it without a choice
    std::function<void()> whileMenuOpen; // what the user does while the next menu is open
};

// A program directory with Res/ and examples/ and, if given, a port name in Quorvel.ini.
class ProgramDirectory {
public:
    // moreSettings: ini text after the port's section.
    explicit ProgramDirectory(const std::string& name, const std::string& portName = {},
                              const std::string& moreSettings = {}) {
        namespace fs = std::filesystem;
        path_ = fs::temp_directory_path() / ("quorvel-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
        fs::copy(QUORVEL_RES_DIR, path_ / "Res");
        fs::copy(QUORVEL_EXAMPLES_DIR, path_ / "examples", fs::copy_options::recursive);
        if (!portName.empty()) std::ofstream(path_ / "Quorvel.ini", std::ios::binary) << "[LINK]\r\nPORT_NAME=" << portName << "\r\n" << moreSettings;
    }
    ~ProgramDirectory() { std::filesystem::remove_all(path_); }
    std::string Path() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

// A fresh main window for every test, in a program directory of its own, with the recorded dialogs: on
// its own board on a pseudo-terminal, or on the port a suite names. Nothing a test does reaches the next.
class WindowTest : public ::testing::Test {
protected:
    // The port the window opens; empty for the test's own board.
    virtual std::string PortName() const { return {}; }

    // How often the window keeps its recovery file (tests shorten it).
    virtual int RecoveryIntervalMs() const { return 30000; }

    // The classroom preset the window reads (made once the directory is there); empty for none.
    virtual std::string Preset() { return {}; }
    // More of the settings file than the port's section.
    virtual std::string MoreSettings() const { return {}; }

    void SetUp() override {
        SetAppDialogs(&dialogs);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string port = PortName().empty() ? ownBoard.DevicePath() : PortName();
        directory = std::make_unique<ProgramDirectory>(std::string(test->test_suite_name()) + "-" + test->name(), port,
                                                       MoreSettings());
        ownWindow = std::make_unique<TMainForm>(
            ProgramEnvironment{directory->Path(), RecoveryIntervalMs(), {}, {}, Preset()});
        ownWindow->show();
        form = ownWindow.get();
        board = &ownBoard;
        // The port comes up from the event loop once the window is shown.
        ASSERT_TRUE(PumpUntil([&] { return form->LinkStarted(); }, 10000));
    }
    void TearDown() override {
        dialogs.saveChoice = SaveChoice::Discard; // whatever a test left unsaved goes with the window
        ownWindow.reset();
        SetAppDialogs(nullptr);
    }

    RecordingDialogs dialogs;
    VirtualBoard ownBoard;
    std::unique_ptr<ProgramDirectory> directory;
    std::unique_ptr<TMainForm> ownWindow;
    TMainForm* form = nullptr;
    VirtualBoard* board = nullptr;
};

// The window's operations, run to their end, the loop pumped meanwhile: a check with its second, an
// upload with its dialog, a console line, an opening, the closing order.
inline void Settle(TMainForm* form, int timeoutMs = 15000) {
    PumpUntil([form] { return !form->ProgramBusy(); }, timeoutMs);
}
inline void Check(TMainForm* form) {
    form->btCheckClick();
    Settle(form);
}
inline void Send(TMainForm* form) {
    form->btSendClick();
    Settle(form);
}
inline void ConsoleEnter(TMainForm* form) {
    form->editConsolKeyPress();
    Settle(form);
}
inline void OpenPort(TMainForm* form, const std::string& name) {
    bool opened = false;
    form->OpenPort(name, [&opened] { opened = true; });
    PumpUntil([&opened] { return opened; }, 20000);
}
// True once the window has gone (its closing order run); false when it stayed (a question refused).
inline bool CloseWindow(TMainForm* form) {
    form->close();
    if (!form->Closing()) return false;
    PumpUntil([form] { return form->Closed(); }, 20000);
    return form->Closed();
}

} // namespace quorvel::test
