// The colours of the command language in the editor, and the highlighter that applies them. The
// colours are derived from the user's background and text colours, so that every choice of the
// settings dialog stays legible.
#pragma once

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <array>

#include "language/line_advice.h"

namespace quorvel {

// WCAG contrast ratio of two colours, 1..21.
double ContrastRatio(const QColor& a, const QColor& b);
// The least legible contrast any derived colour may have against the background.
inline constexpr double kMinimumContrast = 4.5;
// What a mark that is not text (a line's mark in the gutter, a breakpoint) keeps against its background.
inline constexpr double kMarkContrast = 3.0;

struct EditorColours {
    QColor background, text;
    std::array<QColor, 4> words; // by WordClass: keyword, value, label, comment
    QColor gutterBackground, gutterText;
    QColor error, ignored;             // the wavy underlines
    QColor errorLine, runningLine;     // whole-line marks, behind the text
    QColor breakpoint, breakpointLine; // a breakpoint's disc in the gutter, and its line's mark
    // The gutter's marks of the error line (a bar) and the running line (an arrow): the line tints
    // above are too faint to be seen alone.
    QColor errorMark, runningMark;
};

EditorColours DeriveEditorColours(const QColor& background, const QColor& text);

// The line's text as the compiler reads it: one CP1251 byte for each character, so positions agree.
// A character that CP1251 cannot hold becomes '?' and sets invalid.
std::string EditorLineBytes(const QString& line, bool* invalid = nullptr);

class ProgramHighlighter : public QSyntaxHighlighter {
  public:
    explicit ProgramHighlighter(QTextDocument* document);
    void SetColours(const EditorColours& colours); // rehighlights

  protected:
    void highlightBlock(const QString& text) override;

  private:
    std::array<QTextCharFormat, 4> formats;
};

} // namespace quorvel
