/*
 * Derives the editor's whole palette from two colours, the background and the text.
 * DeriveEditorColours mixes the tints and picks the word hues, then hands the readable ones to
 * Legible, which shifts lightness until the contrast holds. The work is done in unrounded
 * channels, and each surface keeps its painted eight-bit form beside the exact one so that both
 * can be tested. ContrastRatio and LowContrastText use the same contrast arithmetic, so the
 * warning about a text colour and the derived colours agree on what is legible.
 */
#include "view/editor_colours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "language/line_advice.h"

namespace quorvel {
namespace {

// A colour on its way to being derived: channels 0..1, unrounded.
struct Colour {
    double r = 0, g = 0, b = 0;
};

struct Hsl {
    double h = -1; // degrees; -1 for a grey
    double s = 0, l = 0;
};

Colour ColourOf(Rgb rgb) {
    return {static_cast<double>((rgb >> 16) & 0xFF) / 255, static_cast<double>((rgb >> 8) & 0xFF) / 255,
            static_cast<double>(rgb & 0xFF) / 255};
}

// The colour as it is painted: eight bits a channel.
Rgb RgbOf(const Colour& c) {
    // Clamped before scaling, because a channel outside 0..1 would spill into its neighbours once
    // shifted. Halves round up: 0.5 gives 127.5 and is painted as 128.
    const auto channel = [](double x) {
        return static_cast<Rgb>(std::lround(std::clamp(x, 0.0, 1.0) * 255));
    };
    return (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

// Undoes the sRGB curve so that Luminance can weigh the channels as linear light: 0.5 becomes
// about 0.214.
double Channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const Colour& c) {
    return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b);
}

// The order of the arguments makes no difference. The 0.05 keeps the divisor above zero for black:
// white on black is 1.05 / 0.05 = 21.
double Contrast(const Colour& a, const Colour& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The threshold lies where white and black contrast about equally. Below 0.18 white gives more
// than 1.05 / 0.23 = 4.56, and from 0.18 up black gives at least 0.23 / 0.05 = 4.6, so the end
// Legible moves towards can reach 4.5 on the background alone. Moving the threshold would lose
// that.
bool IsDark(const Colour& c) {
    return Luminance(c) < 0.18;
}

// What a derived colour stands on: the colour as derived, and as painted.
struct Surface {
    Colour exact;
    Rgb painted;
};

Surface SurfaceOf(const Colour& c) {
    return {c, RgbOf(c)};
}

// The share is that of `a`: with aShare 0.08, a black `a` over a white `b` gives 0.92 in each
// channel.
Colour Mix(const Colour& a, const Colour& b, double aShare) {
    const auto mix = [&](double x, double y) { return x * aShare + y * (1 - aShare); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

Hsl HslOf(const Colour& c) {
    const double max = std::max({c.r, c.g, c.b}), min = std::min({c.r, c.g, c.b});
    const double l = (max + min) / 2, d = max - min;
    // A grey has no hue, and leaving here also avoids dividing by zero below, both by `d` and, for
    // black or white, in the saturation.
    if (d == 0) return {-1, 0, l};
    const double s = l <= 0.5 ? d / (max + min) : d / (2 - max - min);
    double h       = 0;
    // The largest channel picks the sector, in sixths of the circle. Adding 6 where blue exceeds
    // green keeps a purplish red near 360 and not below zero, which ColourOf would take for a
    // grey.
    if (max == c.r)
        h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
    else if (max == c.g)
        h = (c.b - c.r) / d + 2;
    else
        h = (c.r - c.g) / d + 4;
    return {h * 60, s, l};
}

Colour ColourOf(const Hsl& hsl) {
    if (hsl.s == 0 || hsl.h < 0) return {hsl.l, hsl.l, hsl.l};
    const double q  = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
    const double p  = 2 * hsl.l - q;
    const auto part = [&](double t) {
        // The thirds added to and taken from the hue can leave 0..1, so they wrap: hue 300 gives
        // 0.833 + 0.333 = 1.167 for red, read as 0.167.
        const double u = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
        if (u < 1.0 / 6) return p + (q - p) * 6 * u;
        if (u < 1.0 / 2) return q;
        if (u < 2.0 / 3) return p + (q - p) * (2.0 / 3 - u) * 6;
        return p;
    };
    const double hue = hsl.h / 360;
    return {part(hue + 1.0 / 3), part(hue), part(hue - 1.0 / 3)};
}

// The colour moved in lightness (steps of 0.02) away from the background until it keeps `minimum`
// against the background and every one of `others`, both as derived and as painted (eight bits a
// channel may take a contrast just below what the derivation reached); white or black where it never
// does.
Rgb Legible(Colour colour, const Surface& background, double minimum = kMinimumContrast,
            std::initializer_list<Surface> others = {}) {
    // The direction is fixed once from the background, so the search cannot turn back on itself
    // between steps.
    const bool lighter = IsDark(background.exact);
    const auto keeps   = [&](const Colour& c, const Surface& on) {
        return Contrast(c, on.exact) >= minimum && ContrastRatio(RgbOf(c), on.painted) >= minimum;
    };
    const auto enough = [&](const Colour& c) {
        return keeps(c, background) &&
               std::all_of(others.begin(), others.end(), [&](const Surface& on) { return keeps(c, on); });
    };
    // About fifty steps cross the whole range of lightness, so a hundred reach its end from
    // anywhere. A colour that is already legible passes unchanged.
    for (int i = 0; i < 100 && !enough(colour); ++i) {
        Hsl hsl = HslOf(colour);
        hsl.l   = std::clamp(hsl.l + (lighter ? 0.02 : -0.02), 0.0, 1.0);
        colour  = ColourOf(hsl);
    }
    if (!enough(colour)) return lighter ? 0xFFFFFF : 0x000000;
    return RgbOf(colour);
}

// The shorter way round the circle: 350 and 10 differ by 340, which counts as 20.
double HueDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

// A hue of the wanted family that is not the text's own, so a word stands out from plain text.
Rgb WordColour(std::initializer_list<double> hues, const Surface& background, const Colour& text) {
    const Hsl t           = HslOf(text);
    // Text that is greyish, nearly black or nearly white has no hue to be confused with, so the
    // first candidate is taken.
    const bool textHasHue = t.s > 0.3 && t.l > 0.1 && t.l < 0.9;
    // The first hue also stands when every candidate is too near. Text of hue 235 is 30 from both
    // 205 and 265, so keywords take 175; text of hue 120 is within 45 of 120, 90 and 150, so
    // labels stay at 120.
    double hue            = *hues.begin();
    for (const double candidate : hues) {
        if (!textHasHue || HueDistance(candidate, t.h) >= 45) {
            hue = candidate;
            break;
        }
    }
    // The lightness is only a starting point on the readable side of the background; Legible moves
    // it further if the contrast falls short.
    return Legible(ColourOf(Hsl{hue, 0.85, IsDark(background.exact) ? 0.68 : 0.34}), background);
}

constexpr Rgb kErrorHue      = 0xE62828;
constexpr Rgb kRunningHue    = 0x28C850;
constexpr Rgb kBreakpointHue = 0xDC1E1E;

} // namespace

double ContrastRatio(Rgb a, Rgb b) {
    return Contrast(ColourOf(a), ColourOf(b));
}

EditorColours DeriveEditorColours(Rgb background, Rgb text) {
    const Colour fg  = ColourOf(text);
    const Surface bg = SurfaceOf(ColourOf(background));
    const bool dark  = IsDark(bg.exact);
    // Tints are mixed with the exact background, so rounding happens once, when the surface is
    // painted.
    const auto tint  = [&](Rgb hue, double hueShare) {
        return SurfaceOf(Mix(ColourOf(hue), bg.exact, hueShare));
    };
    const Surface gutter    = SurfaceOf(Mix(fg, bg.exact, 0.08));
    const Surface errorLine = tint(kErrorHue, 0.28), runningLine = tint(kRunningHue, 0.30);
    EditorColours c;
    // The word classes index an array of four, so their values must stay within 0..3.
    c.background                                  = background;
    c.text                                        = text;
    c.words[static_cast<int>(WordClass::Keyword)] = WordColour({205, 265, 175}, bg, fg);
    c.words[static_cast<int>(WordClass::Value)]   = WordColour({30, 330, 55}, bg, fg);
    c.words[static_cast<int>(WordClass::Label)]   = WordColour({120, 90, 150}, bg, fg);
    // A comment recedes: the text's colour halfway to the background, as far as legibility allows.
    c.words[static_cast<int>(WordClass::Comment)] = Legible(Mix(fg, bg.exact, 0.55), bg);
    c.gutterBackground                            = gutter.painted;
    // Measured against the gutter and not the editor's background, since the gutter is already 8 %
    // of the way to the text's colour.
    c.gutterText                                  = Legible(Mix(fg, bg.exact, 0.5), gutter);
    c.error                                       = dark ? 0xFF5A5A : 0xD20000;
    c.ignored                                     = dark ? 0xC8BE6E : 0x968C3C;
    c.errorLine                                   = errorLine.painted;
    c.runningLine                                 = runningLine.painted;
    c.breakpointLine                              = tint(kErrorHue, 0.14).painted;
    c.breakpoint                                  = Legible(ColourOf(kBreakpointHue), gutter, kMarkContrast);
    // The mark has to hold against its own line's tint as well, which lies closer to its hue than
    // the background does.
    c.errorMark   = Legible(ColourOf(kErrorHue), gutter, kMarkContrast, {bg, errorLine});
    c.runningMark = Legible(ColourOf(kRunningHue), gutter, kMarkContrast, {bg, runningLine});
    return c;
}

std::string LowContrastText(Rgb background, Rgb text) {
    const double contrast = ContrastRatio(text, background);
    if (contrast >= kMinimumContrast) return {};
    // In UTF-8 the forty Cyrillic letters take two bytes each, so the text is 106 bytes long and
    // fits.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer,
                  "текст плохо виден на этом фоне: контраст %.1f : 1, нужно от %.1f : 1", contrast,
                  kMinimumContrast);
    return buffer;
}

} // namespace quorvel
