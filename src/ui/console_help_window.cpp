/*
 * Fills an editable text box with the console help once, at construction, and keeps the window
 * docked. After that only two things happen: a resize refits the box, and each timer tick lets the
 * docker follow the main window.
 */
#include "ui/console_help_window.h"

#include <QPlainTextEdit>
#include <QTimer>

#include "language/help_pages.h"
#include "ui/command_help_window.h"
#include "ui/qstring_utf8.h"
#include "ui/style.h"

namespace quorvel {

// "HelpConsolForm"
THelpConsolForm::THelpConsolForm(QWidget* mainForm)
    : QWidget(nullptr, Qt::Dialog), docker(this, mainForm, DockSide::Right) {
    MakeSideWindow(this, ToQString(kConsoleHelpCaption), {298, 607});
    move(851, 68);

    // Not read-only: what the user types there stays until the end of the run and is never used.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(1, 30, 296, 577);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setAccessibleName(ToQString(kConsoleHelpCaption));
    Memo1->setFont(DesignFont(Face::Arial, 12));
    SetBackground(Memo1, colour::clBlack);
    SetForeground(Memo1, colour::clWhite);
    QStringList lines;
    for (std::string_view line : ConsoleHelpText()) lines << ToQString(line);
    // The joined text is set in one call, each '\n' starting a new paragraph.
    Memo1->setPlainText(lines.join('\n'));

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
}

void THelpConsolForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Same margins as in the constructor: 298 by 607 gives 296 by 577, leaving 30 pixels free
    // above the text.
    Memo1->setGeometry(1, 30, width() - 2, height() - 30);
}

void THelpConsolForm::Timer1Timer() {
    docker.Dock();
}

} // namespace quorvel
