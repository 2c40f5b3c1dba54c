/*
 * Makes the main window's controls at fixed pixel places and keeps pointers to them. One table
 * drives the tool buttons: BuildControls creates a button from each row and stores it through the
 * row's member pointer, and ShowToolButtons later finds the same button by the same row. The
 * editor and the console lie over each other in one frame, and whichever is not hidden supplies
 * the line counter. BuildControls must run first, since the other non-static methods use its
 * pointers; NameForReaders also needs the timeline's button, which is made elsewhere.
 */
#include "ui/main_controls.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextCursor>
#include <QToolButton>

#include "ui/icons.h"
#include "ui/program_editor.h"
#include "ui/step_bar.h"
#include "ui/style.h"

namespace quorvel {
namespace {

// One row of the tool bar. The member pointer lets a loop both set and read the button's field, so
// a new button needs a field in MainControls and a row here. The command views point at string
// literals, so they may be kept by the click handlers.
struct ToolButtonLayout {
    QToolButton* MainControls::*member;
    std::string_view command;
    int x, y, w, h;
    ToolPicture picture;
    const char* hint;
};

// Tool buttons in the order of the bar; the timeline's slim button stands between Print and the settings.
const ToolButtonLayout kToolButtons[] = {
    {&MainControls::btNew, "new", 9, 4, 52, 54, ToolPicture::New, "новый... ( Ctrl+N )"},
    {&MainControls::btLoadFromFile, "open", 71, 4, 52, 54, ToolPicture::Open,
     "открыть файл с программой ( Ctrl+O )"},
    {&MainControls::btExamples, "examples", 133, 4, 52, 54, ToolPicture::Examples,
     "открыть пример ( Ctrl+E )"},
    {&MainControls::btSaveToFile, "save", 195, 4, 52, 54, ToolPicture::Save,
     "записать программу в файл ( Ctrl+S )"},
    {&MainControls::btPrintFile, "print", 257, 4, 52, 54, ToolPicture::Print,
     "распечатать программу ( Ctrl+P )"},
    {&MainControls::btParam, "settings", 331, 4, 52, 54, ToolPicture::Settings, "настройки"},
    {&MainControls::btHelp, "help", 391, 4, 52, 54, ToolPicture::Help, "справка ( F1 )"},
    // The lesson task's slim button, between the help and the check.
    {&MainControls::btTask, "openTask", 444, 4, 19, 54, ToolPicture::Task, "открыть задание ( Ctrl+D )"},
    // The run key's button between the check and the upload, whose two steps it runs with Старт.
    {&MainControls::btCheck, "check", 464, 4, 70, 54, ToolPicture::Check, "проверить программу ( F5 )"},
    {&MainControls::btRun, "run", 536, 4, 68, 54, ToolPicture::Run,
     "проверить, загрузить и запустить ( Ctrl+Enter )"},
    // Its hint is the share command's: it says where the page's address is set while none is.
    {&MainControls::btShare, "share", 606, 4, 19, 54, ToolPicture::Share, ""},
    {&MainControls::btSend, "upload", 627, 4, 70, 55, ToolPicture::Send,
     "загрузить программу в плату ( F8 ) "},
};

} // namespace

// The timeline's button has no row in the table, so its visibility is not touched here.
void MainControls::ShowToolButtons(const std::function<bool(std::string_view command)>& shown) {
    for (const ToolButtonLayout& b : kToolButtons) (this->*b.member)->setVisible(shown(b.command));
}

namespace {

// The parent owns the frame, and the geometry counts from the parent's top left corner.
QFrame* Panel(QWidget* parent, QRect geometry, QFrame::Shadow shadow, const QColor& colour) {
    auto* frame = new QFrame(parent);
    frame->setGeometry(geometry);
    frame->setFrameStyle(QFrame::Panel | shadow);
    SetBackground(frame, colour);
    return frame;
}

// The dots stand until the first real text is set.
QLabel* FramedText(QWidget* parent, QRect geometry, const QFont& font, const QColor& colour) {
    auto* label = new QLabel(QStringLiteral("..."), parent);
    label->setGeometry(geometry);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setFont(font);
    SetForeground(label, colour);
    return label;
}

// A template so that the caller gets the area in its own type. Without wrapping, a block of the
// document is one line on the screen, which the line counter relies on. The scroll bar is always
// there, so the text's width does not jump as the program grows.
template <class Area> Area* TextArea(QWidget* parent, QRect geometry, const QFont& font) {
    auto* area = new Area(parent);
    area->setGeometry(geometry);
    area->setFont(font);
    area->setLineWrapMode(QPlainTextEdit::NoWrap);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setTabChangesFocus(false);
    return area;
}

} // namespace

// Children are made on window or on a panel inside it, so Qt deletes them with it. The callback is
// copied into each connection and may be called long after this method returns; what it captures
// must live as long as the buttons.
void MainControls::BuildControls(QWidget& window, const std::function<void(std::string_view)>& clicked) {
    for (const ToolButtonLayout& layout : kToolButtons) {
        auto* button = new QToolButton(&window);
        button->setGeometry(layout.x, layout.y, layout.w, layout.h);
        button->setToolTip(QString::fromUtf8(layout.hint));
        // A slim button 19 wide gets a picture of 16 by 40, one 52 wide gets 40 by 40.
        const QSize picture = layout.w < 40 ? QSize(16, 40) : QSize(40, 40);
        button->setIcon(ToolIcon(layout.picture, picture));
        button->setIconSize(picture);
        button->setAutoRaise(false);
        // NameForReaders later replaces this with focus by Tab alone.
        button->setFocusPolicy(Qt::NoFocus);
        QObject::connect(button, &QToolButton::clicked, &window,
                         [clicked, command = layout.command] { clicked(command); });
        // Stored at once, since the lines after the loop already use btSend and btExamples.
        this->*layout.member = button;
    }
    btSend->setFont(DesignFont(Face::SansSerif, 13, true));
    btExamples->setText(QStringLiteral("примеры")); // its name; the bar shows pictures alone

    // The places of the text areas and of the lower panel count from this frame, not from the
    // window.
    PanelFreeResult = Panel(&window, {8, 64, 505, 522}, QFrame::Sunken, colour::clActiveBorder);
    // The step bar takes the editor's lowest lines; the console keeps the whole height.
    edit = TextArea<ProgramEditor>(PanelFreeResult, {11, 5, 483, 481 - StepBar::kHeight},
                                   DesignFont(Face::CourierNew, 16));
    // Ends at 5 + 486 = 491, just above the panel that starts at 492.
    editConsol =
        TextArea<QPlainTextEdit>(PanelFreeResult, {10, 5, 488, 486}, DesignFont(Face::CourierNew, 15));
    SetBackground(editConsol, colour::clGreen);
    SetForeground(editConsol, colour::clYellow);
    // Exactly one of the two areas shows from the start, the editor; switching must hide one and
    // show the other.
    editConsol->hide();
    // The two fields sit side by side: the first ends at 5 + 132 = 137, the second starts at 142
    // and ends at 479, inside the panel's 483.
    Panel3    = Panel(PanelFreeResult, {10, 492, 483, 27}, QFrame::Raised, colour::clWhite);
    stNumLine = FramedText(Panel3, {5, 5, 132, 20}, DesignFont(Face::CourierNew, 15, true), colour::clBlue);
    stError   = FramedText(Panel3, {142, 5, 337, 20}, DesignFont(Face::Arial, 15, true), colour::clBlack);
}

// Shares the editor's left edge and width. The editor ends at 486 less the bar's height and the
// bar starts at 489 less it, which leaves a gap of 3; the bar ends at 489, 3 above the lower
// panel. Change these numbers together with the editor's geometry.
QRect MainControls::StepBarPlace() {
    return {11, 489 - StepBar::kHeight, 483, StepBar::kHeight};
}

void MainControls::NameForReaders() {
    // The loop uses btTimeline as well, which is null until the window sets it. Qt's setTabOrder
    // passes over a widget that takes no focus, so this must come before KeyboardAccess is made.
    for (QToolButton* b : {btNew, btLoadFromFile, btExamples, btSaveToFile, btPrintFile, btParam, btHelp,
                           btTask, btCheck, btRun, btShare, btSend, btTimeline})
        b->setFocusPolicy(Qt::TabFocus); // a click leaves the focus in the editor, Tab reaches them
    const QString textKeys = QStringLiteral("Tab вставляет табуляцию; Ctrl+Tab и Ctrl+Shift+Tab — к "
                                            "следующему и предыдущему элементу окна");
    // F3 is named for the editor alone, because the command does nothing while the console shows.
    const QString editKeys = textKeys + QStringLiteral("; F3 — замечание к строке");
    edit->setAccessibleName(QStringLiteral("программа"));
    edit->setAccessibleDescription(editKeys);
    // The breakpoints are pictures in the gutter: the description lists their lines.
    QObject::connect(edit, &ProgramEditor::BreakpointsChanged, edit, [editor = edit, editKeys] {
        QStringList lines;
        for (const int line : editor->Breakpoints()) lines << QString::number(line);
        editor->setAccessibleDescription(
            lines.isEmpty() ? editKeys
                            : editKeys + QStringLiteral("; точки остановки: строки ") + lines.join(", "));
    });
    editConsol->setAccessibleName(QStringLiteral("консоль"));
    editConsol->setAccessibleDescription(textKeys);
    stNumLine->setAccessibleName(QStringLiteral("строка"));
    stError->setAccessibleName(QStringLiteral("сообщение"));
}

// Asks isHidden and not isVisible: an area counts as shown even while the window itself is not on
// the screen yet. With both areas hidden the field is emptied.
void MainControls::ShowLineCounter() {
    const QPlainTextEdit* area = !edit->isHidden() ? edit : !editConsol->isHidden() ? editConsol : nullptr;
    stNumLine->setText(area ? QString::asprintf("стр.=%3i / %3i", area->textCursor().blockNumber() + 1,
                                                area->document()->blockCount())
                            : QString());
}

} // namespace quorvel
