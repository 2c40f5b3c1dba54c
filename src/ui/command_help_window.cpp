/*
 * Builds the command help window and turns mouse and key events on its child widgets into page
 * changes. The constructor makes the form the event filter of both kinds of link, the panel and
 * the page's viewport, and eventFilter picks the action by comparing the watched object. A hovered
 * topic stays red and underlined until the pointer moves over the panel or the page, which resets
 * all topics. A repeating timer asks the docker to keep the window beside the main one.
 */
#include "ui/command_help_window.h"

#include <QAccessible>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "language/help_pages.h"
#include "ui/about_window.h"
#include "ui/accessibility.h"
#include "ui/qstring_utf8.h"
#include "ui/style.h"

namespace quorvel {
namespace {

// The window follows a move of the main window at the next tick, so up to about a second later.
constexpr int kDockMs = 1000;

// Where each topic's label stands on the panel, in the order of kHelpTopics.
constexpr std::array<QPoint, kHelpTopics.size()> kTopicPlaces{{
    {53, 10},
    {14, 37},
    {14, 60},
    {14, 83},
    {14, 107},
    {14, 129},
    {14, 151},
    {14, 172},
    {14, 195},
    {149, 38},
    {149, 61},
}};

// The resting look of a topic, which Label2MouseMove replaces. The font is changed on a copy and
// set back, because font() gives only a read-only reference.
void Plain(QLabel* label) {
    QFont font = label->font();
    font.setUnderline(false);
    label->setFont(font);
    SetForeground(label, colour::clYellow);
}

} // namespace

// "HelpForm"
THelpForm::THelpForm(QWidget* mainForm)
    : QWidget(nullptr, Qt::Dialog), docker(this, mainForm, DockSide::Right) {
    MakeSideWindow(this, ToQString(kCommandHelpCaption), {298, 607});
    // Only a starting place: the first tick of Timer1, or DockNow before it, docks the window.
    move(968, 11);

    Label1 = new QLabel(ToQString(kAboutLink), this);
    Label1->setGeometry(13, 9, 140, 18);
    QFont link = DesignFont(Face::SansSerif, 11, true);
    link.setUnderline(true);
    Label1->setFont(link);
    SetForeground(Label1, colour::clNavy);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->installEventFilter(this);
    // Links a keyboard reaches: Tab to them, Enter or Space opens them.
    SetAccessibleRole(Label1, QAccessible::Link);
    Label1->setFocusPolicy(Qt::TabFocus);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(1, 32, 295, 223);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SetBackground(Panel1, colour::clBlack);
    // Without tracking, Qt sends moves only while a button is held, so hovering alone would change
    // nothing.
    Panel1->setMouseTracking(true);
    Panel1->installEventFilter(this);
    for (std::size_t i = 0; i < kHelpTopics.size(); ++i) {
        const HelpTopic& topic = kHelpTopics[i];
        auto* label            = new QLabel(ToQString(topic.caption), Panel1);
        label->move(kTopicPlaces[i]);
        label->setFont(DesignFont(Face::Arial, 12));
        label->adjustSize();
        Plain(label);
        label->setMouseTracking(true);
        label->installEventFilter(this);
        SetAccessibleRole(label, QAccessible::Link);
        label->setFocusPolicy(Qt::TabFocus);
        // Stored by label number, not by loop position, so Topic(label) finds it whatever the
        // order of kHelpTopics: label 2 goes to slot 0, label 12 to slot 10.
        topics[static_cast<std::size_t>(topic.label - 2)] = label;
    }

    memMain = new QPlainTextEdit(this);
    memMain->setGeometry(0, 258, 297, 351);
    memMain->setReadOnly(true);
    memMain->setAccessibleName(ToQString(kCommandHelpCaption));
    // Nearer Tahoma's width than DejaVu Sans, so the lines fit the window's own width; a narrower one wraps
    // them.
    memMain->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memMain->setFont(DesignFont(Face::Arial, 12));
    SetBackground(memMain, colour::clBlack);
    SetForeground(memMain, colour::clWhite);
    // The viewport, not memMain itself, receives the mouse events over the text, so cursor,
    // tracking and filter are set on it.
    memMain->viewport()->setCursor(Qt::ArrowCursor);
    memMain->viewport()->setMouseTracking(true);
    memMain->viewport()->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setInterval(kDockMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
}

void THelpForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the constructor's margins: at 298 by 607 the panel is 298 - 3 = 295 wide and the page
    // 297 by 607 - 256 = 351.
    Panel1->resize(width() - 3, Panel1->height());
    memMain->setGeometry(0, 258, width() - 1, height() - 256);
}

bool THelpForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        // The parent test leaves out Label1, which is a label too but a child of the form, and
        // keeps its own look.
        if (auto* label = qobject_cast<QLabel*>(watched); label && label->parent() == Panel1) {
            Label2MouseMove(label);
            return true; // a label ignores the move, which would reach Panel1 next and undo this
        }
        if (watched == Panel1 || watched == memMain->viewport()) Panel1MouseMove();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (watched == Label1) {
                Label1Click();
                return true;
            }
            // Topic() subtracts 2 without a range check, so these bounds must match the eleven
            // slots.
            for (int label = 2; label <= 12; ++label)
                if (watched == Topic(label)) {
                    TopicClick(label);
                    // Must come after TopicClick, which moves the focus to Panel1.
                    Topic(label)->setFocus(); // the keys stay among the topics
                    return true;
                }
        }
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Label1) {
            Label1Click();
            return true;
        }
        for (int label = 2; label <= 12; ++label) {
            if (watched == Topic(label)) {
                TopicClick(label);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void THelpForm::Label1Click() {
    TFormAbout about(this);
    about.exec();
}

void THelpForm::TopicClick(int label) {
    memMain->clear();
    for (std::string_view line : HelpPage(label)) memMain->appendPlainText(ToQString(line));
    // Puts the caret back at the top, so a page longer than the box is read from its first line.
    memMain->moveCursor(QTextCursor::Start);
    Panel1->setFocus();
}

void THelpForm::Label2MouseMove(QLabel* label) {
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    SetForeground(label, colour::clRed);
    // A topic label sets no cursor of its own and shows its parent's, so the hand is set on the
    // panel.
    Panel1->setCursor(Qt::PointingHandCursor);
}

void THelpForm::Panel1MouseMove() {
    Panel1->setCursor(Qt::ArrowCursor);
    // Which label was hovered is not remembered, so each one is reset.
    for (QLabel* label : topics) Plain(label);
}

void THelpForm::Timer1Timer() {
    docker.Dock();
}

} // namespace quorvel
