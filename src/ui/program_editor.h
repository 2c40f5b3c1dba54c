// The program editor: a plain-text edit with line numbers in a gutter, the command language's
// colours, advice marked as the user types (errors, text the board never runs), the line a failed
// check reported, and the line the board is running. Main thread only.
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QString>
#include <string>
#include <vector>

#include "ui/program_highlighter.h"

class QTimer;

namespace quorvel {

class ProgramEditor : public QPlainTextEdit {
    Q_OBJECT

  public:
    // How long after the last keystroke the lines are compiled for advice.
    static constexpr int kAdviceDelayMs = 300;

    struct Advice {
        int line; // 1-based
        int from; // characters in the line
        int length;
        bool error;   // an error (red); otherwise text the board never runs
        QString text; // the tooltip: the error, and what the learner most likely meant
        QString hint; // what the learner most likely meant alone; may be empty
    };

    explicit ProgramEditor(QWidget* parent);

    // The text, as the document takes it.
    std::string ScreenText() const { return toPlainText().toStdString(); }

    void SetColours(const QColor& background, const QColor& text);
    void SetHighlighting(bool on);
    bool Highlighting() const { return highlighter != nullptr; }
    const EditorColours& Colours() const { return colours; }

    // The line a failed check reported: the caret goes there and it is scrolled into view; the mark
    // stays until the next edit or check. 0 clears it.
    void MarkErrorLine(int line);
    int ErrorLine() const { return errorLine; }
    // The line the board runs; it never moves the caret or the view. 0 clears it.
    void MarkRunningLine(int line);
    int RunningLine() const { return runningLine; }
    // Scrolls the line into view, the caret left where it is; not while the user types or scrolls
    // (nor for a while after), so that the view never moves from under the user's hands.
    void FollowLine(int line);
    static constexpr int kFollowPauseMs = 3000;

    // Breakpoints: a mark on a line, set or cleared by a click in the gutter or ToggleBreakpoint. A mark
    // belongs to its line and moves with it as the text is edited; it goes with a deleted line.
    void ToggleBreakpoint(int line);
    std::vector<int> Breakpoints() const; // 1-based, in order; none while they are unavailable
    void ClearBreakpoints();
    // Where the board cannot stop at a mark, marks cannot be set and those set are neither shown nor
    // given out (they come back with a board that can): a mark that does nothing would mislead. A
    // click in the gutter then asks for BreakpointsRefused.
    void SetBreakpointsAvailable(bool on);
    bool BreakpointsAvailable() const { return breakpointsAvailable; }
    int CaretLine() const { return textCursor().blockNumber() + 1; }

    const std::vector<Advice>& CurrentAdvice() const { return advice; }
    QString AdviceAt(int line, int column) const; // the tooltip there, or empty
    QString HintOf(int line) const;               // the advice's hint alone; empty when there is none
    // The tooltip at a point of the viewport: only over the marked characters themselves, never
    // beside a line's end or below the last line.
    QString AdviceUnder(QPoint point) const;
    // Without waiting for the pause in typing; a tooltip the new advice no longer backs goes.
    void AdviseNow();

    int GutterWidth() const;

  signals:
    void Edited(); // the text changed (not its colours)
    void BreakpointsChanged();
    void BreakpointsRefused(); // a mark asked for while they are unavailable

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    friend class LineNumberGutter;
    void PaintGutter(QPaintEvent* event);
    void GutterClicked(QPoint point);
    void UpdateGutter(const QRect& rect, int dy);
    void OnContentsChange(int position, int removed, int added);
    void ShowMarks();

    QWidget* gutter;
    ProgramHighlighter* highlighter = nullptr;
    QTimer* adviceTimer;
    EditorColours colours;
    std::vector<Advice> advice;
    QPoint tipPoint;               // where the advice tooltip on show was asked for
    QString tipText;               // that tooltip's text; empty when none of ours shows
    int breakpointCount       = 0; // marked lines, as last counted: an edit that deleted one tells the owner
    int errorLine             = 0;
    int runningLine           = 0;
    bool recolouring          = false;
    bool breakpointsAvailable = true;
    QElapsedTimer userMovedView; // since the user last typed or scrolled; invalid: never
};

} // namespace quorvel
