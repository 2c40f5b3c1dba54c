// The editor's colours, derived from the user's background and text colours so that every choice of
// the settings stays legible: each word class takes a hue of its family that differs from the text's
// own, at a lightness that keeps 4.5 : 1 on the background; comments recede towards the background;
// the line marks are their hues mixed into the background. A tint that faint is no mark to rely on, so
// each mark also has a shape (the error line's bar, the running line's arrow or frame, the
// breakpoint's disc) in its hue at a lightness that keeps 3 : 1 against every surface it is drawn on
// or beside. Colours are plain 0xRRGGBB; the window and the page turn them into their own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quorvel {

using Rgb = std::uint32_t; // 0xRRGGBB

// WCAG contrast ratio of two colours, 1..21.
double ContrastRatio(Rgb a, Rgb b);
// The least legible contrast any derived colour of text may have against what it stands on.
inline constexpr double kMinimumContrast = 4.5;
// What a mark that is not text (a line's mark, a breakpoint) keeps against what it stands on.
inline constexpr double kMarkContrast = 3.0;

struct EditorColours {
    Rgb background = 0, text = 0;
    std::array<Rgb, 4> words{}; // by WordClass: keyword, value, label, comment
    Rgb gutterBackground = 0, gutterText = 0;
    Rgb error = 0, ignored = 0;             // the wavy underlines of the advice
    Rgb errorLine = 0, runningLine = 0;     // whole-line tints, behind the text
    Rgb breakpoint = 0, breakpointLine = 0; // a breakpoint's disc in the gutter, and its line's tint
    // The marks of the error line (a bar) and the running line (the window's arrow in the gutter, the
    // page's frame on the line): each keeps its contrast against the gutter, the editor's background
    // and its line's tint, so it is seen wherever an edition draws it.
    Rgb errorMark = 0, runningMark = 0;
};

EditorColours DeriveEditorColours(Rgb background, Rgb text);

// What the settings say of a text colour on a background that it is hard to read on ("текст плохо
// виден на этом фоне: контраст 1.9 : 1, нужно от 4.5 : 1"); empty when it reads well.
std::string LowContrastText(Rgb background, Rgb text);

} // namespace quorvel
