#include "ui/text_zoom.h"

#include <QPlainTextEdit>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace quorvel {
namespace {

constexpr int kEditorFontPx  = 16;
constexpr int kConsoleFontPx = 15;

constexpr int kTextZooms[] = {80, 90, 100, 110, 125, 150, 175, 200};
static_assert(std::is_sorted(std::begin(kTextZooms), std::end(kTextZooms)), "in increasing order");
static_assert(kTextZooms[2] == 100, "the design's size is one of the steps");

void SetPixelSize(QPlainTextEdit& area, int px, int zoom) {
    QFont font = area.font();
    font.setPixelSize(static_cast<int>(std::lround(px * zoom / 100.0)));
    area.setFont(font);
    // A new font lays the text out anew from its top: the line being worked on (the caret's, or the
    // one a failed check marked, where the caret is) stays in view.
    area.ensureCursorVisible();
}

} // namespace

int ClampTextZoom(int zoom) {
    return std::clamp(zoom, kTextZooms[0], kTextZooms[std::size(kTextZooms) - 1]);
}

int SteppedTextZoom(int now, int direction) {
    now = ClampTextZoom(now);
    if (direction > 0) {
        const auto* next = std::upper_bound(std::begin(kTextZooms), std::end(kTextZooms), now);
        return next == std::end(kTextZooms) ? now : *next;
    }
    if (direction < 0) {
        const auto* at = std::lower_bound(std::begin(kTextZooms), std::end(kTextZooms), now);
        return at == std::begin(kTextZooms) ? now : *(at - 1);
    }
    return 100;
}

void ApplyTextZoom(QPlainTextEdit& editor, QPlainTextEdit& console, int zoom) {
    zoom = ClampTextZoom(zoom);
    SetPixelSize(editor, kEditorFontPx, zoom);
    SetPixelSize(console, kConsoleFontPx, zoom);
}

} // namespace quorvel
