#include "ui/program_highlighter.h"

#include <algorithm>
#include <cmath>

#include "platform/cp1251.h"

namespace quorvel {
namespace {

double Channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    return 0.2126 * Channel(c.redF()) + 0.7152 * Channel(c.greenF()) + 0.0722 * Channel(c.blueF());
}

bool IsDark(const QColor& c) {
    return Luminance(c) < 0.18;
}

QColor Mix(const QColor& a, const QColor& b, double aShare) {
    const auto mix = [&](double x, double y) { return x * aShare + y * (1 - aShare); };
    return QColor::fromRgbF(static_cast<float>(mix(a.redF(), b.redF())),
                            static_cast<float>(mix(a.greenF(), b.greenF())),
                            static_cast<float>(mix(a.blueF(), b.blueF())));
}

// The colour moved in lightness away from the background until it reaches the minimum contrast.
QColor Legible(QColor colour, const QColor& background, double minimum = kMinimumContrast) {
    const bool lighter = IsDark(background);
    for (int i = 0; i < 100 && ContrastRatio(colour, background) < minimum; ++i) {
        float h = 0, s = 0, l = 0, a = 1;
        colour.getHslF(&h, &s, &l, &a);
        l = std::clamp(l + (lighter ? 0.02f : -0.02f), 0.0f, 1.0f);
        colour.setHslF(h, s, l, a);
    }
    if (ContrastRatio(colour, background) < minimum) return lighter ? Qt::white : Qt::black;
    return colour;
}

int HueDistance(int a, int b) {
    const int d = std::abs(a - b) % 360;
    return std::min(d, 360 - d);
}

// A hue of the wanted family that is not the text's own, so a word stands out from plain text.
QColor WordColour(std::initializer_list<int> hues, const QColor& background, const QColor& text) {
    const bool textHasHue =
        text.hslSaturationF() > 0.3f && text.lightnessF() > 0.1f && text.lightnessF() < 0.9f;
    int hue = *hues.begin();
    for (int candidate : hues) {
        if (!textHasHue || HueDistance(candidate, text.hslHue()) >= 45) {
            hue = candidate;
            break;
        }
    }
    const double lightness = IsDark(background) ? 0.68 : 0.34;
    return Legible(QColor::fromHslF(static_cast<float>(hue) / 360.0f, 0.85f, static_cast<float>(lightness)),
                   background);
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

EditorColours DeriveEditorColours(const QColor& background, const QColor& text) {
    EditorColours c;
    c.background                                  = background;
    c.text                                        = text;
    c.words[static_cast<int>(WordClass::Keyword)] = WordColour({205, 265, 175}, background, text);
    c.words[static_cast<int>(WordClass::Value)]   = WordColour({30, 330, 55}, background, text);
    c.words[static_cast<int>(WordClass::Label)]   = WordColour({120, 90, 150}, background, text);
    // A comment recedes: the text's colour halfway to the background, as far as legibility allows.
    c.words[static_cast<int>(WordClass::Comment)] = Legible(Mix(text, background, 0.55), background);
    c.gutterBackground                            = Mix(text, background, 0.08);
    c.gutterText                                  = Legible(Mix(text, background, 0.5), c.gutterBackground);
    c.error          = IsDark(background) ? QColor(255, 90, 90) : QColor(210, 0, 0);
    c.ignored        = IsDark(background) ? QColor(200, 190, 110) : QColor(150, 140, 60);
    c.errorLine      = Mix(QColor(230, 40, 40), background, 0.28);
    c.runningLine    = Mix(QColor(40, 200, 80), background, 0.30);
    c.breakpoint     = Legible(QColor(220, 30, 30), c.gutterBackground, kMarkContrast);
    c.errorMark      = Legible(QColor(230, 40, 40), c.gutterBackground, kMarkContrast);
    c.runningMark    = Legible(QColor(40, 200, 80), c.gutterBackground, kMarkContrast);
    c.breakpointLine = Mix(QColor(230, 40, 40), background, 0.14);
    return c;
}

std::string EditorLineBytes(const QString& line, bool* invalid) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(line.size()));
    bool bad = false;
    for (const QChar c : line) {
        const auto byte = c.isSurrogate() ? std::nullopt : UnicodeToCp1251(c.unicode());
        bad             = bad || !byte;
        bytes.push_back(static_cast<char>(byte.value_or('?')));
    }
    if (invalid) *invalid = bad;
    return bytes;
}

ProgramHighlighter::ProgramHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void ProgramHighlighter::SetColours(const EditorColours& colours) {
    for (std::size_t i = 0; i < formats.size(); ++i) {
        formats[i] = QTextCharFormat();
        formats[i].setForeground(colours.words[i]);
    }
    formats[static_cast<int>(WordClass::Keyword)].setFontWeight(QFont::Bold);
    formats[static_cast<int>(WordClass::Comment)].setFontItalic(true);
    rehighlight();
}

void ProgramHighlighter::highlightBlock(const QString& text) {
    for (const WordSpan& span : ClassifyProgramLine(EditorLineBytes(text)))
        setFormat(static_cast<int>(span.from), static_cast<int>(span.length),
                  formats[static_cast<std::size_t>(span.wordClass)]);
}

} // namespace quorvel
