/*
 * Fills the window in two steps: ShowTask puts in a task's title and text and clears what the last
 * run left, and ShowVerdict then writes the summary and one list entry for each check. It judges
 * nothing itself; the buttons and the list only call the functions in its Wiring. A list entry
 * carries its check's index, and that index goes back through showCheck, so it counts within the
 * verdict shown last.
 */
#include "ui/task_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "task/task_texts.h"
#include "ui/qstring_utf8.h"
#include "ui/style.h"

namespace quorvel {
namespace {

constexpr int kDockMs = 1000;
const QSize kSize{298, 607};

} // namespace

// The window has no Qt parent, so it stands as its own dialog and mainForm does not delete it;
// mainForm goes only to the docker.
TTaskForm::TTaskForm(QWidget* mainForm, Wiring wiring)
    : QWidget(nullptr, Qt::Dialog), w(std::move(wiring)), docker(this, mainForm, DockSide::Right) {
    MakeSideWindow(this, QStringLiteral("Задание"), kSize);
    setFont(DesignFont(Face::SansSerif, 11));
    SetBackground(this, colour::clBtnFace);

    stTitle = new QLabel(this);
    stTitle->setFont(DesignFont(Face::SansSerif, 13, true));
    stTitle->setWordWrap(true);
    memText = new QPlainTextEdit(this);
    memText->setReadOnly(true);
    memText->setAccessibleName(QStringLiteral("текст задания"));
    btCheckTask = new QPushButton(QStringLiteral("проверить задание"), this);
    btCheckTask->setToolTip(QStringLiteral("проверить задание ( Ctrl+K )"));
    // Tab reaches the button, but a click on it leaves the keyboard focus where it was.
    btCheckTask->setFocusPolicy(Qt::TabFocus);
    btHandIn = new QPushButton(QStringLiteral("сдать работу"), this);
    btHandIn->setToolTip(QStringLiteral("проверить и записать работу в файл для учителя"));
    btHandIn->setFocusPolicy(Qt::TabFocus);
    stVerdict = new QLabel(this);
    stVerdict->setWordWrap(true);
    stVerdict->setAccessibleName(QStringLiteral("итог проверки"));
    lbChecks = new QListWidget(this);
    lbChecks->setWordWrap(true);
    lbChecks->setAccessibleName(QStringLiteral("проверки задания"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(stTitle);
    // The text and the checks share the height left over as 2 to 3: of 500 pixels, about 200 and
    // 300.
    layout->addWidget(memText, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btCheckTask);
    buttons->addWidget(btHandIn);
    layout->addLayout(buttons);
    layout->addWidget(stVerdict);
    layout->addWidget(lbChecks, 3);

    // The functions are looked up at the click, and an empty std::function throws when called, so
    // the Wiring must come with all three set.
    connect(btCheckTask, &QPushButton::clicked, this, [this] { w.check(); });
    connect(btHandIn, &QPushButton::clicked, this, [this] { w.handIn(); });
    // A click or Enter on a judged check: its moment on the timeline.
    connect(lbChecks, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // An entry without an index is a check the run did not reach: it has no moment to show,
        // and choosing it does nothing.
        const QVariant index = item->data(Qt::UserRole);
        if (index.isValid()) w.showCheck(index.toInt());
    });
    // Runs from construction on, whether or not the window is shown.
    auto* dock = new QTimer(this);
    dock->setInterval(kDockMs);
    connect(dock, &QTimer::timeout, this, [this] { docker.Dock(); });
    dock->start();
}

void TTaskForm::ShowTask(const Task& task) {
    stTitle->setText(ToQString(task.title));
    QStringList lines;
    for (const std::string& line : task.text) lines << ToQString(line);
    memText->setPlainText(lines.join('\n'));
    // The old entries hold indexes into the previous verdict, so they must not outlive its task.
    stVerdict->clear();
    lbChecks->clear();
}

void TTaskForm::ShowVerdict(const TaskVerdict& verdict) {
    stVerdict->setText(ToQString(VerdictSummary(verdict)));
    SetForeground(stVerdict, verdict.AllPassed() ? colour::clGreen : colour::clRed);
    lbChecks->clear();
    for (std::size_t i = 0; i < verdict.checks.size(); ++i) {
        const CheckVerdict& check = verdict.checks[i];
        QString text              = ToQString(CheckLine(check));
        if (const std::string detail = CheckDetail(check); !detail.empty()) text += "\n" + ToQString(detail);
        // Made with the list as its parent, the item is appended and owned by it; clear() deletes
        // it.
        auto* item = new QListWidgetItem(text, lbChecks);
        item->setForeground(check.passed ? QColor(colour::clGreen) : QColor(colour::clRed));
        // With the second of three checks not reached, the entries hold 0, nothing and 2.
        if (check.reached) item->setData(Qt::UserRole, static_cast<int>(i));
    }
}

} // namespace quorvel
