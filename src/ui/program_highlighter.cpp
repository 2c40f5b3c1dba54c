/*
 * Colours the text one block at a time: a line becomes single-byte text, the language core splits
 * it into classed spans, and each span takes the format stored for its class. Until SetColours
 * fills the formats, they are plain.
 */
#include "ui/program_highlighter.h"

#include "language/editor_line.h"

namespace quorvel {

std::string EditorLineBytes(const QString& line, bool* invalid) {
    const QByteArray utf8 = line.toUtf8();
    EditorLine editorLine =
        EditorLineBytes(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (invalid) *invalid = editorLine.invalid;
    return std::move(editorLine.bytes);
}

ProgramHighlighter::ProgramHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void ProgramHighlighter::SetColours(const EditorColours& colours) {
    for (std::size_t i = 0; i < formats.size(); ++i) {
        formats[i] = QTextCharFormat();
        formats[i].setForeground(ToQColor(colours.words[i]));
    }
    // Set after the loop, which replaces each format whole and would wipe the weight and slant.
    formats[static_cast<int>(WordClass::Keyword)].setFontWeight(QFont::Bold);
    formats[static_cast<int>(WordClass::Comment)].setFontItalic(true);
    // Lines already coloured keep their old formats until highlightBlock runs on them again.
    rehighlight();
}

void ProgramHighlighter::highlightBlock(const QString& text) {
    for (const WordSpan& span : ClassifyProgramLine(EditorLineBytes(text)))
        setFormat(static_cast<int>(span.from), static_cast<int>(span.length),
                  formats[static_cast<std::size_t>(span.wordClass)]);
}

} // namespace quorvel
