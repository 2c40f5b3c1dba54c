// The program entry: one running copy, raised priority, the windows, the message loop.
#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include "document/examples.h"
#include "platform/event_loop_qt.h"
#include "platform/priority.h"
#include "platform/program_directory.h"
#include "platform/single_instance.h"
#include "platform/stop_signals.h"
#include "platform/version.h"
#include "ui/dialogs.h"
#include "ui/event_counter.h"
#include "ui/main_window.h"
#include "ui/style.h"

namespace {

// The answers that need no window (and no display): the exit code once answered, nothing otherwise.
// Anything else on the command line is left to Qt, as before.
std::optional<int> AnswerCommandLine(int argc, char** argv) {
    if (argc != 2) return std::nullopt;
    const char* arg = argv[1];
    if (std::strcmp(arg, "--version") == 0) {
        std::printf("quorvel %s\n", quorvel::kVersion);
    } else if (std::strcmp(arg, "--paths") == 0) {
        const std::string exe       = quorvel::ExecutableDirectory();
        const std::string resources = quorvel::ResourceDirectory(exe);
        std::printf("settings: %s\nresources: %s\nexamples: %s\nprograms: %s\n",
                    quorvel::ChooseSettingsDirectory(exe).c_str(), resources.c_str(),
                    quorvel::ExamplesDirectory(resources).c_str(),
                    quorvel::ProgramFilesDirectory(exe).c_str());
        // Only where a school put one: the line shows which of XDG_CONFIG_DIRS it came from.
        if (const std::string preset = quorvel::SystemPresetFile(exe); !preset.empty())
            std::printf("preset: %s\n", preset.c_str());
    } else if (std::strcmp(arg, "--help") == 0) {
        std::printf(
            "usage: quorvel [--version | --paths | --help]\n"
            "  --version  print the version\n"
            "  --paths    print the folders of the settings, the images, the examples and the program\n"
            "             files, and the school's classroom preset if there is one\n");
    } else {
        return std::nullopt;
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv)) return *answered;
    // Our windows are small and the link's panel repaints ten times a second: copying its pixels to
    // the X server costs less than the round trip that waits for a shared-memory image to be free
    // before every paint. Read by the X connection, so set before the application object; a user's
    // own setting stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    using namespace quorvel;
    const QtMainLoopScope mainLoop;
    InstallQtTranslations();
    // The idle-cost benchmark's view of the repaints; nothing is counted otherwise.
    std::optional<EventCounter> eventCounter;
    if (const QByteArray counts = qgetenv("QUORVEL_EVENT_COUNTS"); !counts.isEmpty())
        eventCounter.emplace().WriteEverySecond(QString::fromLocal8Bit(counts));
    // A signal while a start-up box is shown closes the box; the start-up then ends in order.
    InstallStopSignals([] {
        if (QWidget* box = QApplication::activeModalWidget())
            QMetaObject::invokeMethod(box, &QWidget::close, Qt::QueuedConnection);
    });

    const SingleInstance instance(kAppTitle.toStdString());
    if (!instance.IsFirst()) {
        AppDialogs().MessageBeep(BeepKind::Information);
        AppDialogs().Warning(QStringLiteral(" Внимание: "), QStringLiteral(" Приложение уже запущено ! "));
        return 0;
    }
    RaiseProcessPriority();
    // Only the name: a display name would be appended to every window's title.
    QApplication::setApplicationName(kAppTitle);
    // The menu entry's name and icon: a desktop matches the windows to them.
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quorvel")));

    try {
        const std::string executable = ExecutableDirectory();
        ProgramEnvironment environment{.directory = SettingsDirectory(),
                                       .resources = ResourceDirectory(executable),
                                       .programs  = ProgramFilesDirectory(executable),
                                       .preset    = SystemPresetFile(executable)};
        if (environment.directory == executable) KeepDialogHistoryIn(QString::fromStdString(executable));
        auto* form = new TMainForm(std::move(environment));
        form->setAttribute(Qt::WA_DeleteOnClose);
        // The program ends when the window has gone, after its closing order: by then the window is
        // hidden, and Qt counts only a visible window's close as the last one.
        QObject::connect(form, &QObject::destroyed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        SetStopAction([form = QPointer<TMainForm>(form)] {
            if (form) form->CloseFromSignal();
        });
        form->show();
        QApplication::exec();
    } catch (const std::exception& error) {
        AppDialogs().ErrorBox(QString::fromStdString(error.what()));
    }
    return 0;
}
