// A lesson task for the pupil: its file opened (from the tasks beside the examples, or anywhere), shown
// in its window in the help's place with the starter program as new work, and the editor's program
// judged against it on the checker's own virtual board, whatever board is on the port; the outcome is
// shown, said, and for a check that failed its moment opens on the timeline. The work is handed in as
// one file (task/hand_in.h) under the pupil's name, asked once and kept in the settings. Like the file
// commands they are the editor's: in the console they do nothing. Main thread only.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "task/task.h"
#include "task/task_checker.h"
#include "ui/program_environment.h"

class QWidget;

namespace quorvel {

class FileCommands;
class ProgramEditor;
class SideWindows;

class TaskCommands {
  public:
    struct Wiring {
        ProgramEditor& editor;
        FileCommands& files;
        SideWindows& sides;
        const ProgramEnvironment& environment;
        std::function<bool()> consoleMode;
        std::function<void(const QString& text, const QColor& colour)> message;
        std::function<void(const QString& text)> announce;
        std::function<void()> opened; // a task is shown (a test closes things while one is)
    };

    explicit TaskCommands(Wiring wiring) : w(std::move(wiring)) {}

    void Open();               // a task file chosen; a bad one says its lines and changes nothing
    void Check();              // the editor's text against the task
    void ShowCheck(int index); // a judged check of the last run, at its moment on the timeline
    // Checks the editor's text as Check does and writes the hand-in where the pupil chooses; the name
    // is asked first when the settings hold none.
    void HandIn();
    // Reads a task file and shows it, its starter as new work; false (and nothing changed) when it
    // cannot be read or is no task.
    bool OpenFile(const QString& path);
    bool HasTask() const { return task.has_value(); }
    const std::optional<TaskVerdict>& LastVerdict() const { return verdict; }
    // The open task's file as it was read, for a link that carries it.
    const std::optional<std::string>& TaskFile() const { return taskFile; }

  private:
    std::optional<std::string> PupilName();

    Wiring w;
    std::optional<Task> task;
    std::optional<std::string> taskFile;
    std::string taskDigest; // of the task file's bytes as read
    QString handInFolder;   // where the last hand-in went
    std::optional<TaskVerdict> verdict;
};

} // namespace quorvel
