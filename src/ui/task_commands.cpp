#include "ui/task_commands.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTimer>

#include "platform/cp1251.h"
#include "settings/settings.h"
#include "task/hand_in.h"
#include "task/sha256.h"
#include "task/task_reader.h"
#include "task/task_texts.h"
#include "ui/dialogs.h"
#include "ui/file_commands.h"
#include "ui/program_editor.h"
#include "ui/qstring_utf8.h"
#include "ui/side_windows.h"
#include "ui/style.h"
#include "ui/task_window.h"
#include "ui/timeline_window.h"

namespace quorvel {
namespace {

constexpr int kSayAfterDialogMs = 300;

} // namespace

void TaskCommands::Open() {
    if (w.consoleMode()) return;
    const QString tasks = QFile::decodeName((w.environment.Examples() + "tasks/").c_str());
    const std::optional<QString> chosen =
        AppDialogs().OpenFileName({QStringLiteral("Открыть задание..."),
                                   QStringLiteral("Задания (*.task);;Все файлы (*)"),
                                   {},
                                   tasks,
                                   {},
                                   false});
    if (chosen) OpenFile(*chosen);
}

bool TaskCommands::OpenFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AppDialogs().ErrorBox(QStringLiteral("Cannot open file %1").arg(path));
        return false;
    }
    // One byte past the limit tells a file that is too large from one that just fits.
    const QByteArray bytes = file.read(static_cast<qint64>(kMaxTaskFileBytes) + 1);
    const TaskRead read =
        ReadTask(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!read.Ok()) {
        QStringList errors;
        for (const TaskError& error : read.errors) errors << ToQString(TaskErrorText(error));
        AppDialogs().ShowMessage(QStringLiteral("Файл %1 — не задание:\n").arg(path) + errors.join('\n'));
        return false;
    }
    QStringList starter;
    for (const std::string& line : read.task.starter) starter << ToQString(line);
    // The starter replaces the text only as New would; kept text keeps the task all the same.
    if (!read.task.starter.empty()) w.files.OpenAsNewWork(starter.join('\n'), read.task.title);
    task     = read.task;
    taskFile = std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    taskDigest = Sha256Hex(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    verdict.reset();
    w.sides.TaskWindow().ShowTask(*task);
    if (w.opened) w.opened();
    w.sides.ShowTaskWindow();
    // Once the file dialog has gone and the window manager has handed the keys back: a reader drops a
    // notification that comes while the focus moves between windows.
    QTimer::singleShot(kSayAfterDialogMs, &w.editor, [say = w.announce, title = ToQString(task->title)] {
        say(QStringLiteral("задание: ") + title);
    });
    return true;
}

void TaskCommands::Check() {
    if (w.consoleMode() || !task) return;
    verdict = CheckTask(*task, ProgramSource::FromEditorText(w.editor.ScreenText()));
    w.sides.TaskWindow().ShowVerdict(*verdict);
    w.sides.ShowTaskWindow();
    w.message(ToQString(VerdictBrief(*verdict)), verdict->AllPassed() ? colour::clGreen : colour::clRed);
    w.announce(ToQString(VerdictSummary(*verdict)));
    if (const CheckVerdict* failed = verdict->FirstFailed(); failed && failed->reached)
        w.sides.Timeline().ShowTaskRun(*task, *verdict, *failed);
    else
        w.sides.Timeline().ShowBoard();
}

void TaskCommands::ShowCheck(int index) {
    if (!task || !verdict || index < 0 || index >= static_cast<int>(verdict->checks.size())) return;
    w.sides.Timeline().ShowTaskRun(*task, *verdict, verdict->checks[static_cast<std::size_t>(index)]);
}

} // namespace quorvel

namespace quorvel {

// The settings' name, or one asked for now and kept there (written at once: a hand-in must not wait for
// the window's close to remember who made it). Nothing when the pupil gave none.
std::optional<std::string> TaskCommands::PupilName() {
    if (!iniFileData.pupilName.empty()) return iniFileData.pupilName;
    QString question = QStringLiteral("Ваши фамилия и имя (их запишут в сданную работу):");
    QString given;
    while (true) {
        const std::optional<QString> answer = AppDialogs().AskText(question, given);
        if (!answer) return std::nullopt;
        const std::string name = CleanPupilName(answer->toStdString());
        if (name.empty()) return std::nullopt;
        if (!Utf8ToCp1251(name).invalid) {
            INI_FILE_DATA settings = iniFileData;
            settings.pupilName     = name;
            SetSettings(settings);
            std::string error;
            if (!SaveSettings(w.environment.directory, &error)) AppDialogs().ErrorBox(ToQString(error));
            return name;
        }
        // The settings file is CP1251: a name it cannot hold would be lost at the next start.
        given    = *answer;
        question = QStringLiteral("В имени есть знак, которого нет в кодировке CP1251. Ваши фамилия и имя:");
    }
}

void TaskCommands::HandIn() {
    if (w.consoleMode() || !task) return;
    const std::optional<std::string> pupil = PupilName();
    if (!pupil) return;
    Check();
    const QString folder =
        handInFolder.isEmpty() ? QFile::decodeName(w.environment.Programs().c_str()) : handInFolder;
    const QString proposed              = folder + ToQString(HandInFileName(*pupil, task->title));
    const std::optional<QString> chosen = AppDialogs().SaveFileName(
        {QStringLiteral("Сдать работу..."), QStringLiteral("Сданные работы (*.txt)"), proposed, folder,
         QStringLiteral("txt"), true});
    if (!chosen) return;
    const QDateTime now     = QDateTime::currentDateTime();
    const std::string bytes = WriteHandIn({*pupil, task->title, taskDigest,
                                           HandInTime(now.toSecsSinceEpoch(), now.offsetFromUtc() / 60),
                                           HandInResult(*verdict), w.editor.ScreenText()});
    // Through a temporary file, as a program is saved: a failed write leaves no half a hand-in.
    QSaveFile file(*chosen);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        AppDialogs().ErrorBox(QStringLiteral("Cannot create file %1").arg(*chosen));
        return;
    }
    handInFolder       = QFileInfo(*chosen).absolutePath() + '/';
    const QString done = QStringLiteral("работа сдана: ") + QFileInfo(*chosen).fileName();
    w.message(done, colour::clGreen);
    QTimer::singleShot(kSayAfterDialogMs, &w.editor, [say = w.announce, done] { say(done); });
}

} // namespace quorvel
