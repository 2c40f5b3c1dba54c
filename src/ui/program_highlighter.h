// The colours of the command language in the editor, and the highlighter that applies them. The
// colours are the core's (view/editor_colours.h), derived from the user's background and text colours;
// here they become Qt's.
#pragma once

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <array>
#include <string>

#include "language/line_advice.h"
#include "view/editor_colours.h"

namespace quorvel {

inline QColor ToQColor(Rgb rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb) | 0xFF000000u);
}

inline Rgb ToRgb(const QColor& colour) {
    return static_cast<Rgb>(colour.rgb()) & 0xFFFFFFu;
}

// The line's text as the compiler reads it (language/editor_line.h): one CP1251 byte for each
// character, so positions agree. A character that CP1251 cannot hold becomes '?' and sets invalid.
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
