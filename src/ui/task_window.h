// TTaskForm: a lesson task beside the main window, in the help's place (the two take turns there): its
// title and text for the pupil, "проверить задание" and "сдать работу", and the checks of the last run, each
// ✓ or ✗ with the teacher's message, and for one that failed what was expected, what the board did and when.
// Choosing a judged check shows its moment on the timeline. Main thread only.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "task/task.h"
#include "task/task_checker.h"
#include "ui/docking.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quorvel {

class TTaskForm : public QWidget {
    Q_OBJECT

  public:
    struct Wiring {
        std::function<void()> check;              // "проверить задание"
        std::function<void(int index)> showCheck; // a judged check chosen in the list
        std::function<void()> handIn;             // "сдать работу"
    };

    TTaskForm(QWidget* mainForm, Wiring wiring);

    void ShowTask(const Task& task);
    void ShowVerdict(const TaskVerdict& verdict);
    void DockNow() { docker.DockNow(); }
    void SetPlacement(std::function<QRect()> where) { docker.SetPlacement(std::move(where)); }

    QLabel* stTitle;
    QPlainTextEdit* memText;
    QPushButton* btCheckTask;
    QPushButton* btHandIn;
    QLabel* stVerdict;
    QListWidget* lbChecks;

  private:
    Wiring w;
    Docker docker;
};

} // namespace quorvel
