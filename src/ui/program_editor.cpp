/*
 * Adds to a plain text edit a gutter, breakpoints, marks for an error line and a running line, and
 * advice on each line shown as wavy underlines and tooltips. An edit reaches OnContentsChange,
 * which clears the error and running marks and restarts a timer; when that fires, AdviseNow reads
 * the whole text again and rebuilds the advice list. ShowMarks then turns breakpoints, marked
 * lines and advice into one set of extra selections, while the gutter paints its own shapes from
 * the same fields and needs its own update. Lines count from 1, with 0 for no line, whereas Qt's
 * block numbers start at 0.
 */
#include "ui/program_editor.h"

#include <algorithm>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include "ui/qstring_utf8.h"
#include "ui/style.h"

namespace quorvel {

// Keeps no state of its own: painting and clicks go to the editor, which knows the blocks'
// geometry. It is the editor's child, so Qt deletes it with the editor and the pointer stays
// valid.
class LineNumberGutter : public QWidget {
  public:
    explicit LineNumberGutter(ProgramEditor* owner) : QWidget(owner), editor(owner) {}
    QSize sizeHint() const override { return {editor->GutterWidth(), 0}; }

  protected:
    void paintEvent(QPaintEvent* event) override { editor->PaintGutter(event); }
    // The base class is not called, so a press stays accepted here and does not go on to the
    // editor behind. The top viewport margin is 0, so the gutter's y is the viewport's y too.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) editor->GutterClicked(event->position().toPoint());
    }

  private:
    ProgramEditor* editor;
};

namespace {

constexpr int kGutterPadding = 6;

// A mark on a line's block: it travels with the block through every edit.
class BreakpointMark : public QTextBlockUserData {};

// The cast gives null both for a block without user data and for data of another type.
bool Marked(const QTextBlock& block) {
    return dynamic_cast<BreakpointMark*>(block.userData()) != nullptr;
}

// The error a line's advice reads as, for a tooltip; its hint below it.
QString ErrorText(const LineAdvice& a, bool invalid) {
    return ToQString(invalid ? kInvalidCharacterText : ProgramErrorText(a.error));
}

// The cursor selects nothing; the full width property is what stretches the background over the
// whole line, even an empty one.
QTextEdit::ExtraSelection WholeLine(QTextDocument* document, int line, const QColor& colour) {
    QTextEdit::ExtraSelection s;
    s.cursor = QTextCursor(document->findBlockByNumber(line - 1));
    s.format.setBackground(colour);
    s.format.setProperty(QTextFormat::FullWidthSelection, true);
    return s;
}

} // namespace

ProgramEditor::ProgramEditor(QWidget* parent) : QPlainTextEdit(parent), gutter(new LineNumberGutter(this)) {
    adviceTimer = new QTimer(this);
    adviceTimer->setSingleShot(true);
    adviceTimer->setInterval(kAdviceDelayMs);
    connect(adviceTimer, &QTimer::timeout, this, [this] { AdviseNow(); });
    // The scroll bar dragged or clicked is the user's own scrolling, as the wheel and the keys are.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { userMovedView.start(); });
    // The width follows the number of digits. Changing the margin resizes the viewport, and that
    // brings resizeEvent, where the gutter gets its new width.
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this] { setViewportMargins(GutterWidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this,
            [this](const QRect& r, int dy) { UpdateGutter(r, dy); });
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { OnContentsChange(position, removed, added); });
    setViewportMargins(GutterWidth(), 0, 0, 0);
    SetHighlighting(true);
}

int ProgramEditor::GutterWidth() const {
    int digits = 2;
    for (int n = std::max(1, blockCount()); n >= 100; n /= 10) ++digits;
    return kGutterPadding * 2 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

// The colours are derived even without a highlighter, so that one switched on later starts with
// them. The flag makes OnContentsChange ignore what recolouring reports; otherwise a change of
// colours would count as an edit and clear the marks.
void ProgramEditor::SetColours(const QColor& background, const QColor& text) {
    colours = DeriveEditorColours(ToRgb(background), ToRgb(text));
    if (highlighter) {
        recolouring = true;
        highlighter->SetColours(colours);
        recolouring = false;
    }
    gutter->update();
    ShowMarks();
}

void ProgramEditor::SetHighlighting(bool on) {
    // Asking for the state already set does nothing, so a second highlighter is never put on the
    // document.
    if (on == (highlighter != nullptr)) return;
    recolouring = true;
    if (on) {
        highlighter = new ProgramHighlighter(document());
        highlighter->SetColours(colours);
    } else {
        delete highlighter; // its formats go with it
        highlighter = nullptr;
    }
    recolouring = false;
}

// 0 clears the mark, and a line past the end marks the last one: 12 in a text of 10 lines gives
// 10. Marking also moves the text cursor to the start of the line, which drops the user's
// selection.
void ProgramEditor::MarkErrorLine(int line) {
    errorLine = std::clamp(line, 0, blockCount());
    if (errorLine > 0) {
        setTextCursor(QTextCursor(document()->findBlockByNumber(errorLine - 1)));
        ensureCursorVisible();
    }
    gutter->update(); // the line's mark there
    ShowMarks();
}

// Scrolls only when the line is out of view and the user has not typed or scrolled within
// kFollowPauseMs, so the view is not pulled away from them. The text cursor stays where it is.
void ProgramEditor::FollowLine(int line) {
    if (line < 1 || line > blockCount()) return;
    if (userMovedView.isValid() && userMovedView.elapsed() < kFollowPauseMs) return;
    // Without wrapping a line is a block and the scroll bar counts blocks: the first line in view.
    QScrollBar* bar  = verticalScrollBar();
    const int shown  = std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
    const int first  = bar->value();
    const int wanted = line - 1;
    if (wanted >= first && wanted < first + shown) return;
    // A few lines of what comes before it above the line, so the loop it is in reads whole.
    bar->setValue(std::max(0, wanted - shown / 3));
}

void ProgramEditor::keyPressEvent(QKeyEvent* event) {
    userMovedView.start();
    QPlainTextEdit::keyPressEvent(event);
}

void ProgramEditor::wheelEvent(QWheelEvent* event) {
    userMovedView.start();
    QPlainTextEdit::wheelEvent(event);
}

// The same line again returns early and costs no repaint. Unlike MarkErrorLine this leaves the
// text cursor alone.
void ProgramEditor::MarkRunningLine(int line) {
    line = std::clamp(line, 0, blockCount());
    if (line == runningLine) return;
    runningLine = line;
    gutter->update();
    ShowMarks();
}

// The end counts as inside, so a cursor just behind the last character still gets the advice: from
// 3 with length 4 covers columns 3 to 7. AdviceUnder, which asks about a character, stops at 6.
QString ProgramEditor::AdviceAt(int line, int column) const {
    for (const Advice& a : advice)
        if (a.line == line && column >= a.from && column <= a.from + a.length) return a.text;
    return {};
}

// AdviseNow stores at most one advice for a line, so the first match is the only one. The result
// is also empty where the advice has no hint.
QString ProgramEditor::HintOf(int line) const {
    for (const Advice& a : advice)
        if (a.line == line) return a.hint;
    return {};
}

QString ProgramEditor::AdviceUnder(QPoint point) const {
    // The nearest position to the point, as cursorForPosition gives it, may lie far from it: the
    // point must be on a character of a line.
    const QTextCursor cursor  = cursorForPosition(point);
    const QTextBlock block    = cursor.block();
    const QTextLayout* layout = block.layout();
    if (!block.isValid() || !layout) return {};
    // From viewport coordinates to the block's own, in which the layout gives its lines.
    const QPointF inBlock =
        QPointF(point) - blockBoundingGeometry(block).translated(contentOffset()).topLeft();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const QRectF text    = line.naturalTextRect();
        if (inBlock.y() < line.y() || inBlock.y() >= line.y() + line.height()) continue;
        if (inBlock.x() < text.left() || inBlock.x() >= text.right()) return {};
        // The character under the point is wanted, not the nearest gap between two, which on the
        // right half of a character would be the next column.
        const int column = line.xToCursor(inBlock.x(), QTextLine::CursorOnCharacter);
        for (const Advice& a : advice)
            if (a.line == block.blockNumber() + 1 && column >= a.from && column < a.from + a.length)
                return a.text;
        return {};
    }
    return {};
}

void ProgramEditor::AdviseNow() {
    // A direct call takes the place of the one still waiting, so the text is not read twice.
    adviceTimer->stop();
    advice.clear();
    int line = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        ++line;
        const QString text      = block.text();
        bool invalid            = false;
        const std::string bytes = EditorLineBytes(text, &invalid);
        const LineAdvice a      = AdviseProgramLine(bytes);
        const int length        = static_cast<int>(text.size());
        const QString hint      = invalid ? QString() : ToQString(a.hint);
        // An invalid character outranks the rest and marks the line from column 0, without a hint.
        // An error marks from where it begins to the line's end: 10 characters with an error from
        // 4 give length 6. Ignored text is marked only where there is no error.
        if (invalid || a.error != ceNone) {
            const int from      = invalid ? 0 : static_cast<int>(a.errorFrom);
            const QString error = ErrorText(a, invalid);
            if (length > from)
                advice.push_back({line, from, length - from, true,
                                  hint.isEmpty() ? error : error + QLatin1Char('\n') + hint, hint});
        } else if (a.ignoredFrom != kNoPosition) {
            const int from = static_cast<int>(a.ignoredFrom);
            advice.push_back({line, from, length - from, false, hint, hint});
        }
    }
    ShowMarks();
    // The tooltip last shown is checked against the new advice at the same point. It is hidden
    // only if the visible text is still this editor's, since QToolTip is shared by the whole
    // program.
    if (!tipText.isEmpty() && AdviceUnder(tipPoint) != tipText) {
        if (QToolTip::isVisible() && QToolTip::text() == tipText) QToolTip::hideText();
        tipText.clear();
    }
}

void ProgramEditor::OnContentsChange(int, int removed, int added) {
    // The highlighter's colouring reports a change of nothing; only an edit voids the marks.
    if (recolouring || (removed == 0 && added == 0)) return;
    if (errorLine != 0 || runningLine != 0) {
        errorLine   = 0;
        runningLine = 0;
        ShowMarks();
    }
    // Starting a running timer begins its interval anew, so the advice waits for a pause in the
    // typing.
    adviceTimer->start();
    // A deleted line takes its mark along.
    if (breakpointCount > 0) {
        // Counting walks the whole document, hence only while there are marks. Lines inserted
        // above a mark change its number but not the count, and then only Edited is emitted.
        const int count = static_cast<int>(Breakpoints().size());
        if (count != breakpointCount) {
            breakpointCount = count;
            emit BreakpointsChanged();
        }
    }
    emit Edited();
}

// The list replaces the former selections as a whole, so each kind must be added again. The
// running line's colour stands in for the breakpoint's on the same line, and the error line is
// added after both.
void ProgramEditor::ShowMarks() {
    QList<QTextEdit::ExtraSelection> selections;
    for (const int line : Breakpoints())
        if (line != runningLine)
            selections.append(WholeLine(document(), line, ToQColor(colours.breakpointLine)));
    if (runningLine > 0) selections.append(WholeLine(document(), runningLine, ToQColor(colours.runningLine)));
    if (errorLine > 0) selections.append(WholeLine(document(), errorLine, ToQColor(colours.errorLine)));
    for (const Advice& a : advice) {
        const QTextBlock block = document()->findBlockByNumber(a.line - 1);
        if (!block.isValid()) continue;
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(block);
        s.cursor.setPosition(block.position() + a.from);
        // Between an edit and the next AdviseNow the advice may be longer than its line. The
        // block's length includes its separator, hence the 1 taken off: advice from 4 to 10 on a
        // line cut to 7 characters ends at 7.
        s.cursor.setPosition(block.position() +
                                 std::min(a.from + a.length, static_cast<int>(block.length()) - 1),
                             QTextCursor::KeepAnchor);
        s.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        s.format.setUnderlineColor(ToQColor(a.error ? colours.error : colours.ignored));
        selections.append(s);
    }
    setExtraSelections(selections);
}

// The gutter fills the strip that the viewport's left margin leaves free, so both must take their
// width from GutterWidth.
void ProgramEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    gutter->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void ProgramEditor::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) setViewportMargins(GutterWidth(), 0, 0, 0);
}

// Tooltip events arrive at the viewport, so the position suits AdviceUnder as it is. Point and
// text are kept for AdviseNow, which withdraws the tooltip once its advice has changed.
bool ProgramEditor::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QPlainTextEdit::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    tipPoint         = help->pos();
    tipText          = AdviceUnder(tipPoint);
    if (tipText.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tipText, viewport());
    return true;
}

void ProgramEditor::ToggleBreakpoint(int line) {
    if (!breakpointsAvailable) {
        emit BreakpointsRefused();
        return;
    }
    QTextBlock block = document()->findBlockByNumber(line - 1);
    if (!block.isValid()) return;
    // The block owns its user data: setting new data or null deletes the old mark.
    block.setUserData(Marked(block) ? nullptr : new BreakpointMark);
    breakpointCount = static_cast<int>(Breakpoints().size());
    gutter->update();
    ShowMarks();
    emit BreakpointsChanged();
}

// In ascending order, as the blocks are walked. While breakpoints are unavailable the list is
// empty, though the marks stay on their blocks.
std::vector<int> ProgramEditor::Breakpoints() const {
    std::vector<int> lines;
    if (!breakpointsAvailable) return lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        if (Marked(block)) lines.push_back(block.blockNumber() + 1);
    return lines;
}

void ProgramEditor::ClearBreakpoints() {
    // The count is also 0 while breakpoints are unavailable, so the call then leaves the blocks as
    // they are.
    if (breakpointCount == 0) return;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        block.setUserData(nullptr);
    breakpointCount = 0;
    gutter->update();
    ShowMarks();
    emit BreakpointsChanged();
}

void ProgramEditor::SetBreakpointsAvailable(bool on) {
    if (on == breakpointsAvailable) return;
    // The flag must change before the count, because Breakpoints reads it. Switched on again, the
    // marks still on their blocks count and show as before.
    breakpointsAvailable = on;
    breakpointCount      = static_cast<int>(Breakpoints().size());
    gutter->update();
    ShowMarks();
    emit BreakpointsChanged();
}

void ProgramEditor::GutterClicked(QPoint point) {
    // Only the height matters, so x is 0. The nearest block is returned even for a point below the
    // text, which the check of its box then rejects.
    const QTextBlock block = cursorForPosition(QPoint(0, point.y())).block();
    if (!block.isValid()) return;
    const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
    if (point.y() < box.top() || point.y() >= box.bottom()) return; // below the last line
    ToggleBreakpoint(block.blockNumber() + 1);
}

// A scroll moves the pixels already painted, and Qt asks only for the strip laid bare; otherwise
// the changed rows are painted again.
void ProgramEditor::UpdateGutter(const QRect& rect, int dy) {
    if (dy != 0)
        gutter->scroll(0, dy);
    else
        gutter->update(0, rect.y(), gutter->width(), rect.height());
}

void ProgramEditor::PaintGutter(QPaintEvent* event) {
    QPainter painter(gutter);
    painter.fillRect(event->rect(), ToQColor(colours.gutterBackground));
    painter.setFont(font());
    painter.setPen(ToQColor(colours.gutterText));
    QTextBlock block = firstVisibleBlock();
    int top          = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int height = fontMetrics().height();
    // Starts at the first block in view and stops below the area to be painted, so the cost does
    // not grow with the program's length.
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && breakpointsAvailable && Marked(block)) {
            // A filled disc with a ring of the text's colour: seen on every background, and a shape,
            // not only a colour.
            const int d = std::max(6, height - 6);
            // With a text height of 16 the disc is 10 wide and begins 3 below the line's top.
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(ToQColor(colours.breakpoint));
            painter.setPen(QPen(ToQColor(colours.text), 1.5));
            painter.drawEllipse(QRectF(2, top + (height - d) / 2.0, d, d));
            painter.setPen(ToQColor(colours.gutterText));
        }
        const int line = block.blockNumber() + 1;
        if (block.isVisible() && (line == errorLine || line == runningLine)) {
            // Shapes in the padding by the text: a bar for the error line, an arrow for the running line.
            const int right = gutter->width() - 1;
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            // One shape for a line: where both marks meet, the error's bar wins. Bar and arrow
            // stay within the padding right of the numbers.
            if (line == errorLine) {
                painter.setBrush(ToQColor(colours.errorMark));
                painter.drawRect(QRectF(right - 3, top, 3, height));
            } else {
                painter.setBrush(ToQColor(colours.runningMark));
                painter.drawPolygon(QPolygonF({QPointF(right - kGutterPadding + 1, top + 2.0),
                                               QPointF(right, top + height / 2.0),
                                               QPointF(right - kGutterPadding + 1, top + height - 2.0)}));
            }
            // The shapes were drawn without a pen, and the number below needs one.
            painter.setPen(ToQColor(colours.gutterText));
        }
        if (block.isVisible())
            painter.drawText(0, top, gutter->width() - kGutterPadding, height, Qt::AlignRight,
                             QString::number(line));
        top += qRound(blockBoundingRect(block).height());
        block = block.next();
    }
}

} // namespace quorvel
