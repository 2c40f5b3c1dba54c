// The program entry: one running copy, raised priority, the windows, the message loop.
#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <exception>

#include "platform/priority.h"
#include "platform/program_directory.h"
#include "platform/single_instance.h"
#include "platform/stop_signals.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/style.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    using namespace quorvel;
    InstallQtTranslations();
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

    try {
        auto* form = new TMainForm(ProgramEnvironment{ExecutableDirectory()});
        form->setAttribute(Qt::WA_DeleteOnClose);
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
